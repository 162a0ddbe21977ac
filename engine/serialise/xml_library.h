#pragma once
// The one place that includes rapidxml. Every user of the library includes this header, so the
// pool sizes below are the same in every translation unit.
//
// The pool keeps a 1024-byte area inside the document and takes further 1024-byte blocks (or a
// block of the request's size when larger) from the engine allocator.
//
// The printer header calls its internal print functions before declaring them, which current
// GCC rejects; declaring them here first fixes that without touching the library.

#if defined(RAPIDXML_HPP_INCLUDED)
#error "include engine/serialise/xml_library.h instead of rapidxml.hpp"
#endif

#define RAPIDXML_STATIC_POOL_SIZE 1024
#define RAPIDXML_DYNAMIC_POOL_SIZE 1024

#include <rapidxml/rapidxml.hpp>

namespace rapidxml::internal
{
template <class OutIt, class Ch>
inline OutIt print_children(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_element_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_data_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_cdata_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_declaration_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_comment_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_doctype_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
template <class OutIt, class Ch>
inline OutIt print_pi_node(OutIt out, const xml_node<Ch>* node, int flags, int indent);
} // namespace rapidxml::internal

#include <rapidxml/rapidxml_print.hpp>

using vx_xml_node = rapidxml::xml_node<char>;
using vx_xml_attribute = rapidxml::xml_attribute<char>;
