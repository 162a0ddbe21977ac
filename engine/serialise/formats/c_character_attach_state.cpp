/*
 * Hands a character's attachments one by one to the record serialisers, under fixed child names.
 */
#include "engine/serialise/formats/c_character_attach_state.h"

// The call order, not the member order, sets the binary layout: animal is declared third but
// stored last. The records start at bytes 0, 5, 10, 31, 52, 73 and 94, so inserting or moving a
// call shifts what follows it.
void serialise_character_attachments(c_character_attach_state& state, vx_archive& archive, vx_xml_node* node)
{
    serialise_child_attachment_object(archive, node, "attachment_carrying_object", state.carrying_object);
    serialise_child_attachment_object(archive, node, "attachment_scene_ladder", state.scene_ladder);
    serialise_child_attachment_vehicle(archive, node, "attachment_vehicle_seat", state.vehicle_seat);
    serialise_child_attachment_vehicle(archive, node, "attachment_vehicle_ladder", state.vehicle_ladder);
    serialise_child_attachment_vehicle(archive, node, "attachment_vehicle_handle_left",
                                       state.vehicle_handle_left);
    serialise_child_attachment_vehicle(archive, node, "attachment_vehicle_handle_right",
                                       state.vehicle_handle_right);
    serialise_child_attachment_object(archive, node, "attachment_animal", state.animal);
}

void serialise_child_attach_state(vx_archive& archive, vx_xml_node* parent, c_character_attach_state& state)
{
    archive.serialise_child(parent, "attach_state",
                            [&](vx_xml_node* node)
                            { serialise_character_attachments(state, archive, node); });
}
