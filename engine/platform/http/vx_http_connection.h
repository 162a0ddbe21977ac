#pragma once
// vx_http_connection: a small HTTP/1.1 client for one request over a non-blocking TCP connection.
// Nothing blocks: end_headers starts connecting, and pump moves whatever can move at once (finishing
// the connect, sending the request, reading the response into the decoder). The owner calls pump in a
// loop and keeps its own time-out.
//
// Failures end the request with an error text: a failing socket call gives "<call>: <system error>",
// the decoder its own texts, and a refused request the constants below.

#include "engine/platform/http/vx_http_response_decoder.h"
#include "engine/platform/sockets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class vx_http_connection
{
public:
    using listener = vx_http_response_decoder::listener;

    // The request line ("GET <target> HTTP/1.1") may take at most this many bytes.
    static constexpr std::size_t max_request_line = 4096;
    static constexpr std::size_t default_max_body = vx_http_response_decoder::default_max_body;

    static constexpr const char* error_bad_target = "invalid request target";
    static constexpr const char* error_request_too_long = "request line too long";
    static constexpr const char* error_misuse = "request not ready";

    // The host text (sent in the Host header), the address to connect to (host byte order) and the
    // port. The listener must outlive the connection.
    vx_http_connection(std::string host_text, std::uint32_t address, std::uint16_t port, listener& receiver);
    vx_http_connection(const vx_http_connection&) = delete;
    vx_http_connection& operator=(const vx_http_connection&) = delete;

    // Caps the body; a longer body fails the request.
    void set_max_body(std::size_t bytes) { m_decoder.set_max_body(bytes); }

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
    [[nodiscard]] bool outstanding() const
    {
        return m_state == e_state::connecting || m_state == e_state::exchanging;
    }
    [[nodiscard]] bool complete() const { return m_state == e_state::complete; }
    [[nodiscard]] bool failed() const { return m_state == e_state::failed; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    // The status code of the response, once its status line has been read.
    [[nodiscard]] int status_code() const { return m_decoder.status_code(); }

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
        exchanging,
        complete,
        failed,
    };

    bool fail(std::string text);
    bool send_pending();
    bool receive_available();
    // Takes the decoder's verdict after it was fed.
    bool after_decoding();

    std::string m_host_text;
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
    platform::tcp_socket m_socket;
    vx_http_response_decoder m_decoder;

    e_state m_state = e_state::idle;
    std::string m_error;
    std::string m_request;
    std::size_t m_request_sent = 0;
};
