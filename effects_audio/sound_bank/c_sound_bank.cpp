/*
 * Keeps one stored entry per accepted sound name and answers repeated requests with it. A request
 * passes the form check, then the search, and only then the size limit, so a full bank still
 * serves the names it holds. Each refusal is counted and gives an empty string.
 */
#include "effects_audio/sound_bank/c_sound_bank.h"

#include "effects_audio/sound_bank/sound_name_check.h"
#include "engine/core/vx_log_output.h"

#include <string>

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
    if (check_sound_name(file_name.view()) != e_sound_name_check::ok)
    {
        ++bank.refused;
        return vx_string();
    }
    const std::int32_t index = bank.find(file_name);
    if (index >= 0)
    {
        return bank.file_names.at(static_cast<std::uint32_t>(index));
    }
    if (bank.file_names.size() >= sound_bank_max_names)
    {
        ++bank.refused;
        // Only the first refusal for the limit is logged; later ones are just counted, so a full
        // bank does not flood the log.
        if (!bank.limit_reported)
        {
            bank.limit_reported = true;
            vx_log_output& log = log_or_console(bank.log);
            log.write(("Sound bank full at " + std::to_string(sound_bank_max_names) +
                       " names: further sound names are refused, first \"" + std::string(file_name.view()) +
                       "\"\n")
                          .c_str());
        }
        return vx_string();
    }
    return bank.file_names.push_back(file_name);
}
