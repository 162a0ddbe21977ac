/*
 * Collects the benchmark report's machine texts from uname, /proc/cpuinfo, sysconf and the GL
 * strings. Each source is read on its own, so one that fails does not stop the others.
 */
#include "client/app/client_hardware.h"

#include "engine/platform/gpu/gl.h"
#include "settings/c_application_data.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{

// The first "model name" of the processor list.
std::string processor_model()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
    {
        // rfind with position 0 can match only at the start of the line, so this is a starts-with
        // test.
        if (line.rfind("model name", 0) != 0)
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            return {};
        // Skips the blanks after the colon; a line with nothing else there gives an empty text.
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

vx_string gl_text(gl_enum name)
{
    // Both the loaded function and the text it returns can be null.
    const std::uint8_t* text = gl().get_string != nullptr ? gl().get_string(name) : nullptr;
    return text != nullptr ? vx_string(reinterpret_cast<const char*>(text)) : vx_string();
}

} // namespace

void client_fill_hardware_texts(c_application_data& application)
{
    utsname system{};
    if (::uname(&system) == 0)
        application.os_text = vx_string((std::string(system.sysname) + " " + system.release).c_str());
    application.cpu_text = vx_string(processor_model().c_str());
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure. The product is formed in 64 bits: 4194304 pages of 4096 bytes
    // make 16384 MB.
    if (pages > 0 && page_size > 0)
        application.ram_mb =
            static_cast<std::uint32_t>(static_cast<unsigned long long>(pages) *
                                       static_cast<unsigned long long>(page_size) / (1024ull * 1024ull));
    application.gpu_vendor_text = gl_text(gl_const::vendor);
    application.gpu_text = gl_text(gl_const::renderer);
    application.gl_version_text = gl_text(gl_const::version);
}
