/*
 * Carries one request from its text to a decoded response, driven by m_state. put_request,
 * put_header and end_headers build the request in that order and start connecting; repeated pump
 * calls then finish the connect, send and receive, with wait as the pause between them. The socket
 * is closed as soon as the decoder completes or a step fails.
 */
#include "engine/platform/http/vx_http_connection.h"

#include <algorithm>
#include <array>
#include <utility>

vx_http_connection::vx_http_connection(std::string host_text, std::uint32_t address, std::uint16_t port,
                                       listener& receiver)
    : m_host_text(std::move(host_text)), m_address(address), m_port(port), m_decoder(receiver)
{
}

bool vx_http_connection::target_is_valid(std::string_view target)
{
    if (target.empty())
        return false;
    return std::none_of(target.begin(), target.end(),
                        [](char c)
                        {
                            // Where char is signed, a byte such as 0xC3 would be negative and
                            // wrongly count as a control byte.
                            const auto b = static_cast<unsigned char>(c);
                            return b <= 0x20 || b == 0x7F;
                        });
}

bool vx_http_connection::put_request(std::string_view method, std::string_view target)
{
    if (m_state != e_state::idle)
        return fail(error_misuse);
    if (!target_is_valid(target))
        return fail(error_bad_target);
    // "<method> <target> HTTP/1.1"
    const std::size_t line_length = method.size() + 1 + target.size() + 9;
    // The line ending is not counted: "GET" with "/a" gives 3 + 1 + 2 + 9 = 15.
    if (line_length > max_request_line)
        return fail(error_request_too_long);
    m_request.clear();
    m_request.append(method).append(" ").append(target).append(" HTTP/1.1\r\n");
    // Must come before the two headers below, since put_header silently drops anything outside the
    // building state.
    m_state = e_state::building;
    put_header("Host", m_host_text);
    put_header("Accept-Encoding", "identity");
    return true;
}

void vx_http_connection::put_header(std::string_view name, std::string_view value)
{
    if (m_state != e_state::building)
        return;
    m_request.append(name).append(": ").append(value).append("\r\n");
}

bool vx_http_connection::end_headers()
{
    if (m_state != e_state::building)
        return fail(error_misuse);
    m_request.append("\r\n");
    m_request_sent = 0;
    if (!m_socket.connect_start(m_address, m_port, m_error))
        return fail(std::move(m_error));
    m_state = e_state::connecting;
    return true;
}

// Returns false so that callers can fail and return in one statement. The text is taken by value,
// which lets end_headers pass m_error itself.
bool vx_http_connection::fail(std::string text)
{
    m_error = std::move(text);
    m_state = e_state::failed;
    m_socket.close();
    return false;
}

bool vx_http_connection::pump()
{
    if (m_state == e_state::failed)
        return false;
    if (!outstanding())
        return true;
    if (m_state == e_state::connecting)
    {
        std::string error;
        // False with an empty error means the connect is still in progress, so the next pump asks
        // again.
        if (!m_socket.connect_finished(error))
            return error.empty() ? true : fail(std::move(error));
        m_state = e_state::exchanging;
    }
    if (!send_pending())
        return false;
    return receive_available();
}

bool vx_http_connection::send_pending()
{
    while (m_request_sent < m_request.size())
    {
        std::size_t sent = 0;
        std::string error;
        const platform::e_socket_io r = m_socket.send_some(m_request.data() + m_request_sent,
                                                           m_request.size() - m_request_sent, sent, error);
        if (r == platform::e_socket_io::failed)
            return fail(std::move(error));
        // The unsent rest stays for a later pump: if 60 of 100 bytes went out, that one starts at
        // offset 60.
        if (r != platform::e_socket_io::ok)
            break;
        m_request_sent += sent;
    }
    return true;
}

bool vx_http_connection::receive_available()
{
    std::array<char, 16384> buffer;
    // Reads until the socket has no more or the decoder's verdict ends the exchange.
    while (outstanding())
    {
        std::size_t received = 0;
        std::string error;
        const platform::e_socket_io r = m_socket.receive_some(buffer.data(), buffer.size(), received, error);
        if (r == platform::e_socket_io::failed)
            return fail(std::move(error));
        if (r == platform::e_socket_io::would_block)
            break;
        // The end of the stream is passed on too, as only the decoder can tell a finished body
        // from a cut one.
        if (r == platform::e_socket_io::closed)
            m_decoder.feed_end();
        else
            m_decoder.feed(buffer.data(), received);
        if (!after_decoding())
            return false;
    }
    return !failed();
}

bool vx_http_connection::after_decoding()
{
    if (m_decoder.failed())
        return fail(m_decoder.error());
    if (m_decoder.complete())
    {
        m_state = e_state::complete;
        m_socket.close();
    }
    return true;
}

void vx_http_connection::wait(std::uint32_t timeout_ms)
{
    int events = static_cast<int>(platform::e_socket_wait::read);
    // Write readiness matters only while connecting or sending. Afterwards a socket is usually
    // writable, so waiting for that would return at once and make the owner's loop spin.
    if (m_state == e_state::connecting || m_request_sent < m_request.size())
        events = static_cast<int>(platform::e_socket_wait::write);
    m_socket.wait(events, timeout_ms);
}

void vx_http_connection::close()
{
    m_socket.close();
    // A completed request stays complete, so closing afterwards does not spoil its result.
    if (outstanding())
        m_state = e_state::failed;
}
