# Turns the text catalogue (one "<id><TAB><text>" line per text, C escapes allowed in the text)
# into a source file with a static array. Run with -DINPUT=<file> -DOUTPUT=<file>.
file(READ "${INPUT}" content)
string(REGEX REPLACE "\r" "" content "${content}")
string(REGEX REPLACE "([0-9]+)\t([^\n]*)\n" "    {\\1, \"\\2\"},\n" content "${content}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from text_catalogue.txt; edit that file instead.\n"
     "#include \"definitions/text_table.h\"\n\n"
     "namespace\n{\n\nconstexpr text_catalogue_entry catalogue_entries[] = {\n${content}};\n\n}\n\n"
     "text_catalogue_view text_catalogue()\n{\n"
     "    return {catalogue_entries, static_cast<std::uint32_t>(std::size(catalogue_entries))};\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
