#include "engine/serialise/formats/config_lists.h"

#include "engine/serialise/xml_text.h"

void serialise_id_list(vx_xml_document& document, vx_xml_node* parent, const char* list_name,
                       vx_ring_array<std::uint64_t>& list, const vx_skipped_id_report& skipped)
{
    if (document.is_writing())
    {
        document.serialise_list(parent, list_name, "id", list,
                                [&](std::uint64_t& id, vx_xml_node* element)
                                { document.serialise_attr_u64(element, "value", id, 0); });
        return;
    }
    const vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
    for (const vx_xml_node* element = vx_xml_document::first_child(list_element, "id"); element != nullptr;
         element = vx_xml_document::next_sibling(element, "id"))
    {
        // The value is the attribute, else the text of a child element, as the binders read it.
        std::string_view text;
        const char* where = nullptr;
        if (const vx_xml_attribute* attribute = vx_xml_document::first_attribute(element, "value"))
        {
            text = vx_xml_document::value_of(attribute);
            where = attribute->value();
        }
        else if (const vx_xml_node* child = vx_xml_document::first_child(element, "value"))
        {
            text = vx_xml_document::value_of(child);
            where = text.empty() ? child->name() : text.data();
        }
        else
        {
            list.push_back(0);
            continue;
        }
        if (const std::optional<std::uint64_t> id = xml_parse_id(text))
        {
            list.push_back(*id);
        }
        else if (skipped)
        {
            const std::uint32_t line = document.line_of(where);
            skipped({list_name, line != 0 ? line : document.line_of(element->name()), text});
        }
    }
}
