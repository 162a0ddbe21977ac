/*
 * Reads and writes the links between railway pieces and turns their ids into pointers within one
 * list. Reading supplies only ids, so resolve_links must run over the complete list before the
 * pointers are used; it renames clashing pieces first and matches links afterwards. The pointers
 * do not own their pieces, so a piece should leave through remove_track, which drops the links to
 * it before it is destroyed. Links do not follow a rename: they go to whichever piece holds the id
 * at the end.
 */
#include "world/objects/tile/c_scene_object_train_track.h"

#include "engine/core/random.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

void serialise_link_id(vx_xml_document& document, train_track_link& link, vx_xml_node* element)
{
    document.serialise_attr_string(element, "id", link.id, "");
}

// Removes the links for which `drop` holds, keeping the order of the others.
template <typename Drop>
void remove_links_if(vx_ring_array<train_track_link>& links, Drop&& drop)
{
    std::uint32_t i = 0;
    // The index advances only when nothing was erased, since the next link has moved into slot i
    // and would otherwise be skipped.
    while (i < links.size())
    {
        if (drop(links.at(i)))
            (void)links.erase_at(i);
        else
            ++i;
    }
}

} // namespace

void c_scene_object_train_track::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    sync_base_xml(document, node);
    document.serialise_list(node, "links", "link", links,
                            [&](train_track_link& link, vx_xml_node* element)
                            { serialise_link_id(document, link, element); });
}

void c_scene_object_train_track::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object::serialise_xml(archive, node);
    archive.serialise_list(node, "links", "link", links,
                           [&](train_track_link& link, vx_xml_node* element)
                           { archive.serialise_string(element, "id", link.id, ""); });
    // A write must not disturb the links, so their resolved pointers survive it.
    if (archive.is_writing())
        return;
    // A stream that ended inside a link holds only the links before it.
    if (archive.is_binary() && archive.overrun() && !links.empty())
        links.pop_back();
    // Only ids come from the stream; the pointers stay null until the links are resolved.
    for (std::uint32_t i = 0; i < links.size(); ++i)
        links.at(i).track = nullptr;
}

vx_string c_scene_object_train_track::duplicate_id(std::uint32_t n)
{
    // 58999 gives "duplicate_59999" and 59000 wraps round to "duplicate_1000". Different draws can
    // give the same text, so the result is not guaranteed to be unique.
    return vx_string(("duplicate_" + std::to_string((n % 59000u) + 1000u)).c_str());
}

void c_scene_object_train_track::resolve_links_plain(train_track_list& tracks)
{
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        c_scene_object_train_track& track = *tracks.at(i);
        // The walk starts at 0, not i + 1, so a piece also gives way to an earlier one that drew
        // its id. After a rename it continues with the new id, so one piece can be renamed several
        // times.
        for (std::uint32_t j = 0; j < tracks.size(); ++j)
        {
            if (j != i && tracks.at(j)->id.view() == track.id.view())
                track.id = duplicate_id(random_next());
        }
    }
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        c_scene_object_train_track& track = *tracks.at(i);
        remove_links_if(track.links,
                        [&](train_track_link& link)
                        {
                            link.track = nullptr;
                            // The loop has no early exit, so a later match overwrites an earlier
                            // one and the last piece wins.
                            for (std::uint32_t j = 0; j < tracks.size(); ++j)
                            {
                                if (tracks.at(j)->id.view() == link.id.view())
                                    link.track = tracks.at(j).get();
                            }
                            return link.track == nullptr;
                        });
    }
}

void c_scene_object_train_track::resolve_links(train_track_list& tracks)
{
    // Each id's pieces in list order, kept current as pieces are renamed.
    std::unordered_map<std::string, std::set<std::uint32_t>> holders;
    holders.reserve(tracks.size());
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
        holders[std::string(tracks.at(i)->id.view())].insert(i);
    // With pieces 0, 1 and 2 all named "a", piece 0 finds piece 1 and is renamed, piece 1 finds
    // piece 2 and is renamed, and piece 2 finds only itself and keeps "a" (provided no draw
    // clashes).
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        c_scene_object_train_track& track = *tracks.at(i);
        // The plain rule walks j upwards and renames at each match; the next match is the first
        // piece past j holding the current id.
        std::uint32_t next = 0;
        for (;;)
        {
            // The lookup cannot fail, because each piece is entered under its current id at the
            // start and again after every rename.
            const auto found = holders.find(std::string(track.id.view()));
            auto j = found->second.lower_bound(next);
            // Skips the piece itself; a set holds an index once, so one step is enough.
            if (j != found->second.end() && *j == i)
                ++j;
            if (j == found->second.end())
                break;
            // next grows with each match, which limits the renames of a piece and ends the loop.
            next = *j + 1;
            // The piece must leave the old id's set before track.id changes, or a stale entry
            // would cause false matches for other pieces.
            found->second.erase(i);
            if (found->second.empty())
                holders.erase(found);
            track.id = duplicate_id(random_next());
            holders[std::string(track.id.view())].insert(i);
        }
    }
    // The keys are views into the pieces' own ids, so the map is built only after the last rename
    // and no id may change while it is in use. Later pieces overwrite earlier ones, as in the
    // plain rule.
    std::unordered_map<std::string_view, c_scene_object_train_track*> last_of;
    last_of.reserve(tracks.size());
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
        last_of[tracks.at(i)->id.view()] = tracks.at(i).get();
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        remove_links_if(tracks.at(i)->links,
                        [&](train_track_link& link)
                        {
                            const auto found = last_of.find(link.id.view());
                            link.track = found != last_of.end() ? found->second : nullptr;
                            return link.track == nullptr;
                        });
    }
}

bool c_scene_object_train_track::remove_track(train_track_list& tracks,
                                              const c_scene_object_train_track* track)
{
    // The list size serves as the "not found" value, as no entry can have that index.
    std::uint32_t at = tracks.size();
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks.at(i).get() == track)
            at = i;
    }
    if (at == tracks.size())
        return false;
    // Links are compared by pointer, not by id, so one that is still unresolved stays even if it
    // names this piece.
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
        remove_links_if(tracks.at(i)->links,
                        [&](const train_track_link& link) { return link.track == track; });
    tracks.at(at)->unlink();
    // Removing entry 1 of four puts the former entry 3 in its place, so indices held elsewhere go
    // stale and the list is no longer in file order.
    tracks.erase_swap_last(at);
    return true;
}
