#pragma once
// Log sinks: where the engine's console text goes.

class console_writer;

class vx_log_output
{
public:
    virtual ~vx_log_output() = default;

    // Writes the text as it is; no line end is added.
    virtual void write(const char* text) = 0;
    // The sink's name.
    [[nodiscard]] virtual const char* name() const = 0;
};

// The server's sink: standard output, through the process's console writer while one is set.
class console_log_output final : public vx_log_output
{
public:
    void write(const char* text) override;
    [[nodiscard]] const char* name() const override { return ""; }

    // Every console_log_output writes through `writer` from now on (none: straight to standard
    // output). The caller keeps the writer alive until it sets another.
    static void set_writer(console_writer* writer);
};

// The process's console, for code that was given no log of its own.
[[nodiscard]] vx_log_output& console_log();
// `log` when there is one, else the console.
[[nodiscard]] inline vx_log_output& log_or_console(vx_log_output* log)
{
    return log != nullptr ? *log : console_log();
}
