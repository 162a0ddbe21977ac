#pragma once
// The process-wide table of the texts the program shows: the built-in UI texts by number
// and the texts of the component definitions by key.

#include "definitions/definition_folder.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

// The number of a built-in text, 0 to text_id_count - 1.
using text_id = std::int32_t;
inline constexpr text_id text_id_count = 2402;

[[nodiscard]] constexpr bool text_id_is_valid(text_id id)
{
    return id >= 0 && id < text_id_count;
}

struct text_table_slot
{
    // The built-in English text in static storage; null until registered.
    const char* builtin = nullptr;
    // Preferred by lookups when not empty; a copy of builtin once registered.
    vx_string translation;
};

struct definition_text
{
    vx_string key;
    vx_string text;
    vx_string translation;
};

struct text_table
{
    std::array<text_table_slot, text_id_count> slots;
    // In registration order; the first entry of a key wins.
    vx_ring_array<definition_text> definition_texts;
};

// The one table, made on first use (thread-safe) and destroyed at exit.
[[nodiscard]] text_table& text_table_get_instance();

// Registers a built-in text: the pointer is kept, the translation becomes a copy. An id outside
// the table is ignored.
void text_table_set(text_table& table, text_id id, const char* text);

// Appends {key, text, text}; an equal key already present is not looked for.
void text_table_add_definition_text(const vx_string& key, const vx_string& text);

// Registers every built-in text and empties the definition texts. Runs before any thread reads
// the table.
void text_table_fill_builtin();

// text_table_fill_builtin, then the definition texts from the folder.
void text_table_fill(vx_fair_mutex& file_lock, const vx_string& folder = definition_folder_path);

// Replaces the definition texts (those a component library gathered while reading its files).
void text_table_set_definition_texts(vx_ring_array<definition_text> texts);

// Replaces the definition texts with those of the ".xml" files of the folder, in byte order of
// their names.
void text_table_load_definition_texts(vx_fair_mutex& file_lock,
                                      const vx_string& folder = definition_folder_path);

// The text of the id: its translation when not empty, else the built-in text. An unregistered
// slot or an id outside the table gives the empty text.
vx_string& text_table_get(vx_string& out, text_id id);

// text_table_get, then the first "###" replaced by arg.
vx_string& text_table_format(vx_string& out, text_id id, const vx_string& arg);

// text_table_get, then the first "###" replaced by first and, when there was one, the first
// "###" of that result by second.
vx_string& text_table_format2(vx_string& out, text_id id, const vx_string& first, const vx_string& second);

// The definition text of the key (translation, else text); the key itself when none matches.
vx_string& text_table_get_by_key(vx_string& out, const vx_string& key);

// The compiled-in catalogue of built-in texts, one entry per id.
struct text_catalogue_entry
{
    text_id id;
    const char* text;
};

struct text_catalogue_view
{
    const text_catalogue_entry* entries;
    std::uint32_t count;

    [[nodiscard]] const text_catalogue_entry* begin() const { return entries; }
    [[nodiscard]] const text_catalogue_entry* end() const { return entries + count; }
};

[[nodiscard]] text_catalogue_view text_catalogue();
