#pragma once
// vx_http_response_decoder: decodes one HTTP/1.x response from bytes as they arrive, in pieces of any
// size. The body goes to the listener in order, decoded from Content-Length, chunked transfer coding
// (which wins over a length), or the bytes up to the end of the stream. Interim 1xx answers are
// skipped; 204 and 304 have no body. The status code is not judged: any complete response completes.
//
// Nothing from the stream sizes an allocation: lines, the head and the body have fixed caps, and a
// declared length or chunk size beyond the body cap fails at once.

#include <cstddef>
#include <cstdint>
#include <string>

class vx_http_response_decoder
{
public:
    // Receives the response, on the thread that feeds the decoder.
    class listener
    {
    public:
        // A piece of the body, in order.
        virtual void on_data(const char* bytes, std::size_t n) = 0;
        // The whole response has arrived.
        virtual void on_complete() = 0;

    protected:
        ~listener() = default;
    };

    // Longest status, header, chunk-size or trailer line accepted.
    static constexpr std::size_t max_line = 8192;
    // Most bytes of the status line, headers and trailers of one response, interim answers included.
    static constexpr std::size_t max_head = 65536;
    // Default cap on the body.
    static constexpr std::size_t default_max_body = 1024 * 1024;

    static constexpr const char* error_malformed_status = "malformed status line";
    static constexpr const char* error_malformed_response = "malformed response";
    static constexpr const char* error_closed_early = "connection closed early";
    static constexpr const char* error_too_large = "response too large";

    // The listener must outlive the decoder.
    explicit vx_http_response_decoder(listener& receiver);
    vx_http_response_decoder(const vx_http_response_decoder&) = delete;
    vx_http_response_decoder& operator=(const vx_http_response_decoder&) = delete;

    // Caps the body; a longer body fails with error_too_large.
    void set_max_body(std::size_t bytes) { m_max_body = bytes; }

    // Decodes n more bytes. False once the response has failed; bytes after the end are ignored.
    bool feed(const char* bytes, std::size_t n);
    // The stream has ended: completes a body read up to the close, fails anything else unfinished.
    bool feed_end();

    [[nodiscard]] bool outstanding() const { return !complete() && !failed(); }
    [[nodiscard]] bool complete() const { return m_state == e_state::complete; }
    [[nodiscard]] bool failed() const { return m_state == e_state::failed; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    // The status code of the last status line read.
    [[nodiscard]] int status_code() const { return m_status_code; }
    // Body bytes delivered so far.
    [[nodiscard]] std::size_t body_bytes() const { return m_body_bytes; }

private:
    enum class e_state
    {
        status_line,
        headers,
        body_length,
        chunk_size,
        chunk_data,
        chunk_end,
        trailers,
        body_until_close,
        complete,
        failed,
    };

    bool fail(const char* text);
    void finish();
    // Takes bytes into the current line; true with the line (without CR LF) once it is whole.
    bool take_line(const char*& bytes, std::size_t& n, std::string& line);
    bool on_status_line(const std::string& line);
    bool on_header_line(const std::string& line);
    bool on_head_end();
    bool on_chunk_size_line(const std::string& line);
    bool deliver(const char* bytes, std::size_t n);

    listener& m_listener;
    e_state m_state = e_state::status_line;
    std::string m_error;
    std::string m_line;
    std::size_t m_head_bytes = 0;
    int m_status_code = 0;
    bool m_chunked = false;
    bool m_transfer_coded = false;
    bool m_has_length = false;
    std::uint64_t m_length = 0;
    std::uint64_t m_left = 0;
    std::size_t m_body_bytes = 0;
    std::size_t m_max_body = default_max_body;
};
