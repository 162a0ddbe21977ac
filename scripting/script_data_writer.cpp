#include "scripting/script_data_writer.h"

#include "scripting/script_data.h"

#include <lua.hpp>

#include <cstring>
#include <string_view>

namespace
{

constexpr std::string_view script_data_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Counts the bytes the writer would put down.
struct script_text_counter
{
    std::uint64_t bytes = 0;

    void put(char) { ++bytes; }
    void put(std::string_view text) { bytes += text.size(); }
    void tabs(std::uint32_t count) { bytes += count; }
};

// Puts the bytes into a block sized by the counter's pass.
struct script_text_output
{
    std::uint8_t* at = nullptr;

    void put(char c) { *at++ = static_cast<std::uint8_t>(c); }
    void put(std::string_view text)
    {
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    void tabs(std::uint32_t count)
    {
        std::memset(at, '\t', count);
        at += count;
    }
};

// Text up to its first zero byte: what the document keeps of an attribute value.
std::string_view script_text_up_to_zero(std::string_view text)
{
    const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
    return zero == nullptr
               ? text
               : text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
}

// ` name="value"`, quoted and escaped as the document printer does: single quotes around a value
// holding a double quote, and every markup character but the quote not used spelled as an entity.
template <typename Sink>
void script_put_attribute(Sink& sink, std::string_view name, std::string_view value)
{
    const bool single = value.find('"') != std::string_view::npos;
    const char quote = single ? '\'' : '"';
    const char kept = single ? '"' : '\'';
    sink.put(' ');
    sink.put(name);
    sink.put('=');
    sink.put(quote);
    std::size_t plain = 0;
    for (std::size_t at = 0; at < value.size(); ++at)
    {
        const char c = value[at];
        std::string_view entity;
        if (c == kept)
            continue;
        switch (c)
        {
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        default:
            continue;
        }
        sink.put(value.substr(plain, at - plain));
        sink.put(entity);
        plain = at + 1;
    }
    sink.put(value.substr(plain));
    sink.put(quote);
}

template <typename Sink>
struct script_text_writer
{
    lua_State* state = nullptr;
    Sink sink;

    // "key_type" of the key at `slot`: left out for any key but a number.
    void put_key_type(int slot)
    {
        if (lua_type(state, slot) == LUA_TNUMBER)
            sink.put(" key_type=\"0\"");
    }

    // "name": the key's text, left out when empty, cut at a zero byte. A key that is neither
    // number nor string has no text.
    void put_name(int slot)
    {
        const int type = lua_type(state, slot);
        if (type == LUA_TNUMBER)
        {
            char text[script_data_number_chars_max];
            const std::size_t length = script_data_number_chars(state, slot, text);
            if (length != 0)
                script_put_attribute(sink, "name", std::string_view(text, length));
        }
        else if (type == LUA_TSTRING)
        {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, slot, &length);
            if (length != 0)
                script_put_attribute(sink, "name", script_text_up_to_zero(std::string_view(text, length)));
        }
    }

    // One value that is no table, at the top of the stack with its key below it.
    void put_value(std::uint32_t indent)
    {
        sink.tabs(indent);
        sink.put("<v");
        put_key_type(-2);
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING)
            sink.put(" type=\"2\"");
        else if (type == LUA_TBOOLEAN)
            sink.put(" type=\"3\"");
        put_name(-2);
        if (type == LUA_TNUMBER)
        {
            char text[script_data_number_chars_max];
            const std::size_t length = script_data_number_chars(state, -1, text);
            if (length != 0)
                script_put_attribute(sink, "value", std::string_view(text, length));
        }
        else if (type == LUA_TSTRING)
        {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            const std::string_view value = script_text_up_to_zero(std::string_view(text, length));
            if (!value.empty())
                script_put_attribute(sink, "value", value);
        }
        else if (type == LUA_TBOOLEAN)
        {
            sink.put(lua_toboolean(state, -1) != 0 ? " value=\"true\"" : " value=\"false\"");
        }
        sink.put("/>\n");
    }

    // The lists of the table at the top of the stack: its values, then its child tables, each
    // list in the table's own order. The stack is as it was on return.
    void put_lists(std::uint32_t indent)
    {
        const int table = lua_gettop(state);
        for (const bool tables : {false, true})
        {
            const std::string_view list = tables ? "table" : "var";
            bool open = false;
            lua_pushnil(state);
            while (lua_next(state, table) != 0)
            {
                if ((lua_type(state, -1) == LUA_TTABLE) != tables)
                {
                    lua_pop(state, 1);
                    continue;
                }
                if (!open)
                {
                    sink.tabs(indent);
                    sink.put('<');
                    sink.put(list);
                    sink.put(">\n");
                    open = true;
                }
                if (tables)
                {
                    sink.tabs(indent + 1);
                    sink.put("<t");
                    put_key_type(-2);
                    put_name(-2);
                    sink.put(">\n");
                    put_lists(indent + 2);
                    sink.tabs(indent + 1);
                    sink.put("</t>\n");
                }
                else
                {
                    put_value(indent + 1);
                }
                lua_pop(state, 1);
            }
            sink.tabs(indent);
            sink.put('<');
            if (open)
                sink.put('/');
            sink.put(list);
            sink.put(open ? ">\n" : "/>\n");
        }
    }

    // The whole text; the table (or the value that is no table) at the top of the stack.
    void put_document(bool has_state)
    {
        sink.put(script_data_declaration);
        if (has_state)
            put_root();
        // The document's own line end after its children.
        sink.put('\n');
    }

    void put_root()
    {
        sink.put("<g_savedata>\n");
        if (lua_type(state, -1) == LUA_TTABLE)
        {
            put_lists(1);
        }
        else
        {
            sink.put("\t<var/>\n\t<table/>\n");
        }
        sink.put("</g_savedata>\n");
    }
};

} // namespace

bool script_data_write_text(lua_State* state, int index, vx_array<std::uint8_t>& text, std::string& failure)
{
    const bool has_state = state != nullptr;
    if (has_state)
    {
        if (lua_type(state, index) == LUA_TTABLE)
        {
            // Within the limits before anything is written; the depth the limits allow keeps the
            // stack below LUA_MINSTACK per level.
            script_data_size size;
            if (!script_data_measure(state, index, size, failure))
                return false;
        }
        if (lua_checkstack(state, static_cast<int>(3 * script_data_limits::max_depth + 8)) == 0)
        {
            failure = "no Lua stack left";
            return false;
        }
        lua_pushvalue(state, index);
    }
    script_text_writer<script_text_counter> counter{state, {}};
    counter.put_document(has_state);
    if (counter.sink.bytes > script_data_limits::max_text_bytes)
    {
        if (has_state)
            lua_pop(state, 1);
        failure = "more than " + std::to_string(script_data_limits::max_text_bytes >> 20) + " MiB of text";
        return false;
    }
    vx_array<std::uint8_t> written;
    try
    {
        written.set_count(static_cast<std::uint32_t>(counter.sink.bytes));
    }
    catch (...)
    {
        if (has_state)
            lua_pop(state, 1);
        throw;
    }
    script_text_writer<script_text_output> writer{state, {written.data()}};
    writer.put_document(has_state);
    if (has_state)
        lua_pop(state, 1);
    text = std::move(written);
    return true;
}
