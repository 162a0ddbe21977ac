/*
 * Decodes a response with a state machine that can stop at any byte and resume with the next
 * piece. feed() collects lines through take_line() and passes each to the handler for the current
 * state; on_head_end() then picks how the body is delimited, and body bytes go straight to the
 * listener through deliver(). The states complete and failed are final: feed() takes nothing more
 * in either. Handlers return false after fail() has stored the error text, and feed() passes that
 * on to its caller.
 */
#include "engine/platform/http/vx_http_response_decoder.h"

#include "engine/core/text_util.h"

#include <algorithm>
#include <utility>

namespace
{

char lower_ascii(char c)
{
    // Done by hand so that the result does not depend on the process locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_no_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits only, at most 2^53.
bool parse_decimal(std::string_view s, std::uint64_t& out)
{
    if (s.empty())
        return false;
    std::uint64_t value = 0;
    for (const char c : s)
    {
        if (!is_digit(c))
            return false;
        // The value is at most 2^53 before each step, so multiplying by ten and adding a digit
        // cannot overflow 64 bits.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > (std::uint64_t{1} << 53))
            return false;
    }
    out = value;
    return true;
}

} // namespace

vx_http_response_decoder::vx_http_response_decoder(listener& receiver) : m_listener(receiver) {}

bool vx_http_response_decoder::fail(const char* text)
{
    m_error = text;
    m_state = e_state::failed;
    return false;
}

void vx_http_response_decoder::finish()
{
    // The state changes before the callback, so a listener that queries the decoder already sees
    // it complete.
    m_state = e_state::complete;
    m_listener.on_complete();
}

bool vx_http_response_decoder::take_line(const char*& bytes, std::size_t& n, std::string& line)
{
    // Chunk-size lines are bounded by the body cap, the head lines by their own.
    const bool counts_to_head =
        m_state == e_state::status_line || m_state == e_state::headers || m_state == e_state::trailers;
    // Returns false both when the bytes run out and when a limit is broken; the caller tells them
    // apart with failed(). An unfinished line stays in m_line, so "HTT" in one piece and "P/1.1
    // 200" in the next join up.
    while (n > 0)
    {
        const char c = *bytes++;
        --n;
        if (counts_to_head && ++m_head_bytes > max_head)
            return fail(error_malformed_response);
        if (c == '\n')
        {
            // A bare LF ends a line as well as CR LF does, and at most one CR is removed.
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            line = std::move(m_line);
            m_line.clear();
            return true;
        }
        if (m_line.size() >= max_line)
            return fail(error_malformed_response);
        m_line.push_back(c);
    }
    return false;
}

bool vx_http_response_decoder::feed(const char* bytes, std::size_t n)
{
    std::string line;
    while (n > 0 && outstanding())
    {
        switch (m_state)
        {
        case e_state::status_line:
        case e_state::headers:
        case e_state::chunk_size:
        case e_state::chunk_end:
        case e_state::trailers:
        {
            // Without a whole line this is a success as long as nothing failed: more bytes are
            // needed.
            if (!take_line(bytes, n, line))
                return !failed();
            // An empty line has a meaning in three states: it ends the headers, it must follow the
            // data of each chunk, and it ends the trailers. Trailer lines with content are
            // skipped.
            bool ok = true;
            if (m_state == e_state::status_line)
                ok = on_status_line(line);
            else if (m_state == e_state::headers)
                ok = line.empty() ? on_head_end() : on_header_line(line);
            else if (m_state == e_state::chunk_size)
                ok = on_chunk_size_line(line);
            else if (m_state == e_state::chunk_end)
                ok = line.empty() ? (m_state = e_state::chunk_size, true) : fail(error_malformed_response);
            else if (line.empty())
                finish();
            if (!ok)
                return false;
            break;
        }
        case e_state::body_length:
        case e_state::chunk_data:
        {
            // With 5 bytes left and 8 at hand, 5 are delivered. The other 3 are ignored after a
            // Content-Length body, or read as the line end that follows a chunk.
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(m_left, n));
            if (!deliver(bytes, take))
                return false;
            bytes += take;
            n -= take;
            m_left -= take;
            if (m_left == 0)
            {
                if (m_state == e_state::body_length)
                    finish();
                else
                    m_state = e_state::chunk_end;
            }
            break;
        }
        case e_state::body_until_close:
            if (!deliver(bytes, n))
                return false;
            n = 0;
            break;
        default:
            return true;
        }
    }
    return !failed();
}

bool vx_http_response_decoder::feed_end()
{
    if (!outstanding())
        return !failed();
    // Here the close itself marks the end of the body. In any other unfinished state it means that
    // something is missing.
    if (m_state == e_state::body_until_close)
    {
        finish();
        return true;
    }
    return fail(error_closed_early);
}

bool vx_http_response_decoder::on_status_line(const std::string& line)
{
    // "HTTP/1.<d> <ddd>[ <reason>]"
    const std::string_view s(line);
    // The shortest line accepted has 12 characters, as in "HTTP/1.1 200". The size test comes
    // first because the fixed positions after it depend on it.
    if (s.size() < 12 || s.substr(0, 7) != "HTTP/1." || !is_digit(s[7]) || s[8] != ' ' || !is_digit(s[9]) ||
        !is_digit(s[10]) || !is_digit(s[11]) || (s.size() > 12 && s[12] != ' '))
    {
        return fail(error_malformed_status);
    }
    m_status_code = (s[9] - '0') * 100 + (s[10] - '0') * 10 + (s[11] - '0');
    // Cleared for each status line, so that headers of an interim answer do not decide how the
    // final body is read.
    m_chunked = false;
    m_transfer_coded = false;
    m_has_length = false;
    m_length = 0;
    m_state = e_state::headers;
    return true;
}

bool vx_http_response_decoder::on_header_line(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return fail(error_malformed_response);
    const std::string_view name(line.data(), colon);
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    if (equals_no_case(name, "Content-Length"))
    {
        std::uint64_t length = 0;
        // A repeated length is accepted when it agrees: 5 and 5 pass, 5 and 6 fail.
        if (!parse_decimal(value, length) || (m_has_length && length != m_length))
            return fail(error_malformed_response);
        m_has_length = true;
        m_length = length;
    }
    else if (equals_no_case(name, "Transfer-Encoding"))
    {
        // The last coding decides; any other coding is read up to the close.
        const std::size_t comma = value.rfind(',');
        // For "gzip, chunked" this gives "chunked". If the header is repeated, the later line
        // decides.
        const std::string_view last = trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
        m_transfer_coded = true;
        m_chunked = equals_no_case(last, "chunked");
    }
    return true;
}

bool vx_http_response_decoder::on_head_end()
{
    // The order of these tests matters: a status without a body ends the response whatever its
    // headers declare. m_head_bytes runs on across interim answers, so an endless series of them
    // reaches max_head.
    if (m_status_code >= 100 && m_status_code < 200)
    {
        // An interim answer; the final one follows.
        m_state = e_state::status_line;
        return true;
    }
    if (m_status_code == 204 || m_status_code == 304)
    {
        finish();
        return true;
    }
    if (m_transfer_coded)
    {
        // A transfer coding overrides any Content-Length.
        m_state = m_chunked ? e_state::chunk_size : e_state::body_until_close;
        return true;
    }
    if (m_has_length)
    {
        if (m_length > m_max_body)
            return fail(error_too_large);
        // Finished here because feed() runs its body states only when more bytes arrive, and none
        // need follow.
        if (m_length == 0)
        {
            finish();
            return true;
        }
        m_left = m_length;
        m_state = e_state::body_length;
        return true;
    }
    m_state = e_state::body_until_close;
    return true;
}

bool vx_http_response_decoder::on_chunk_size_line(const std::string& line)
{
    std::string_view s(line);
    const std::size_t extension = s.find(';');
    if (extension != std::string_view::npos)
        s = s.substr(0, extension);
    s = trim(s);
    if (s.empty())
        return fail(error_malformed_response);
    std::uint64_t size = 0;
    for (const char c : s)
    {
        const int v = hex_digit_value(c);
        // Tested before the multiplication: a size of at most 2^40 grows to no more than 2^44 +
        // 15, so it cannot overflow. "1a;x=y" gives 1 * 16 + 10 = 26.
        if (v < 0 || size > (std::uint64_t{1} << 40))
            return fail(error_malformed_response);
        size = size * 16 + static_cast<std::uint64_t>(v);
    }
    if (size == 0)
    {
        m_state = e_state::trailers;
        return true;
    }
    // Compares with the room left: with a cap of 100 and 80 bytes delivered, a chunk of 21 is
    // refused before any of its data is read.
    if (size > m_max_body - std::min(m_max_body, m_body_bytes))
        return fail(error_too_large);
    m_left = size;
    m_state = e_state::chunk_data;
    return true;
}

bool vx_http_response_decoder::deliver(const char* bytes, std::size_t n)
{
    if (n == 0)
        return true;
    // This is the one cap on a body read up to the close, which declares no size. A piece that
    // does not fit is refused whole. The subtraction needs m_body_bytes to stay within m_max_body,
    // so the cap must not be lowered below what has been delivered.
    if (n > m_max_body - m_body_bytes)
        return fail(error_too_large);
    m_body_bytes += n;
    m_listener.on_data(bytes, n);
    return true;
}
