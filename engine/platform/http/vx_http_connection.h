#pragma once
// vx_http_connection: a small HTTP/1.1 client for one request over a non-blocking TCP connection.
// Nothing blocks: end_headers starts connecting, and pump moves whatever can move at once (finishing
// the connect, sending the request, reading and decoding the response). The owner calls pump in a loop
// and keeps its own time-out.
//
// The response body is delivered through the listener in order, decoded from Content-Length, chunked
// transfer coding, or the bytes up to the end of the connection. Interim 1xx answers are skipped; 204
// and 304 have no body. The status code is not judged: any complete response completes.
//
// Failures end the request with an error text: a failing socket call gives "<call>: <system error>";
// the others are fixed texts (see the constants below).

#include "engine/platform/sockets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class vx_http_connection
{
public:
    // Receives the response of the connection, on the thread that calls pump.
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

    // The request line ("GET <target> HTTP/1.1") may take at most this many bytes.
    static constexpr std::size_t max_request_line = 4096;
    // Longest status, header, chunk-size or trailer line accepted.
    static constexpr std::size_t max_response_line = 8192;
    // Most header bytes of one response.
    static constexpr std::size_t max_response_head = 65536;
    // Default cap on the body.
    static constexpr std::size_t default_max_body = 1024 * 1024;

    static constexpr const char* error_bad_target = "invalid request target";
    static constexpr const char* error_request_too_long = "request line too long";
    static constexpr const char* error_malformed_status = "malformed status line";
    static constexpr const char* error_malformed_response = "malformed response";
    static constexpr const char* error_closed_early = "connection closed early";
    static constexpr const char* error_too_large = "response too large";
    static constexpr const char* error_misuse = "request not ready";

    // The host text (sent in the Host header), the address to connect to (host byte order) and the
    // port. The listener must outlive the connection.
    vx_http_connection(std::string host_text, std::uint32_t address, std::uint16_t port, listener& receiver);
    vx_http_connection(const vx_http_connection&) = delete;
    vx_http_connection& operator=(const vx_http_connection&) = delete;

    // Caps the body; a longer body fails the request with error_too_large.
    void set_max_body(std::size_t bytes) { m_max_body = bytes; }

    // True when the target can be sent as it is: not empty, no control byte (below 0x20, or 0x7F), no
    // space.
    [[nodiscard]] static bool target_is_valid(std::string_view target);

    // Starts the request: the request line, then the headers "Host" (the host text) and
    // "Accept-Encoding" "identity". False, with the error set, for an invalid target or a request line
    // longer than max_request_line.
    bool put_request(std::string_view method, std::string_view target);
    // Adds a header line "<name>: <value>".
    void put_header(std::string_view name, std::string_view value);
    // Ends the headers and starts connecting; the request is sent by pump. No body is sent.
    bool end_headers();

    // True while the request is under way: started, neither complete nor failed.
    [[nodiscard]] bool outstanding() const { return m_state != e_state::idle && !finished(); }
    [[nodiscard]] bool complete() const { return m_state == e_state::complete; }
    [[nodiscard]] bool failed() const { return m_state == e_state::failed; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    // The status code of the final response, once its status line has been read.
    [[nodiscard]] int status_code() const { return m_status_code; }

    // Moves the request on without blocking. False once the request has failed.
    bool pump();
    // Waits up to timeout_ms for the connection to have something to do.
    void wait(std::uint32_t timeout_ms);
    // Drops the connection; an outstanding request fails with nothing reported.
    void close();

private:
    enum class e_state
    {
        idle,
        building,
        connecting,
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

    [[nodiscard]] bool finished() const { return m_state == e_state::complete || m_state == e_state::failed; }
    bool fail(std::string text);
    void finish();
    bool send_pending();
    bool receive_available();
    // Decodes n received bytes; false when the request failed.
    bool feed(const char* bytes, std::size_t n);
    // The peer closed the connection.
    bool feed_end();
    // Takes bytes into the current line; true with the line (without CR LF) once it is whole.
    bool take_line(const char*& bytes, std::size_t& n, std::string& line);
    bool on_status_line(const std::string& line);
    bool on_header_line(const std::string& line);
    bool on_head_end();
    bool on_chunk_size_line(const std::string& line);
    bool deliver(const char* bytes, std::size_t n);

    std::string m_host_text;
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
    listener& m_listener;
    platform::tcp_socket m_socket;

    e_state m_state = e_state::idle;
    std::string m_error;
    std::string m_request;
    std::size_t m_request_sent = 0;

    std::string m_line;
    bool m_line_over = false;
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
