#include "effects_audio/sound_bank/c_sound_bank.h"

std::int32_t c_sound_bank::find(const vx_string& file_name) const
{
    for (std::uint32_t i = 0; i < file_names.size(); ++i)
    {
        if (file_names.at(i).view() == file_name.view())
        {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

vx_string sound_bank_get_or_add(c_sound_bank& bank, const vx_string& file_name)
{
    const std::int32_t index = bank.find(file_name);
    if (index >= 0)
    {
        return bank.file_names.at(static_cast<std::uint32_t>(index));
    }
    return bank.file_names.push_back(file_name);
}
