#pragma once
// Log sinks: where the engine's console text goes.

class vx_log_output
{
public:
    virtual ~vx_log_output() = default;

    // Writes the text as it is; no line end is added.
    virtual void write(const char* text) = 0;
    // The sink's name.
    [[nodiscard]] virtual const char* name() const = 0;
};

// The server's sink: standard output.
class console_log_output final : public vx_log_output
{
public:
    void write(const char* text) override;
    [[nodiscard]] const char* name() const override { return ""; }
};
