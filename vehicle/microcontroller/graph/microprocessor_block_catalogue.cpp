/*
 * Builds one table that describes the microcontroller block types (name, description, category,
 * input and output pins) and answers lookups of a category's name and a type's icon. A block type
 * is identified by its position: catalogue_build appends the entries in a fixed order,
 * catalogue_add numbers each by that position, and catalogue_icons is a parallel list in the same
 * order. The table is built on the first call of microprocessor_block_definitions_get and is
 * handed out as const from then on. The two serialise methods pass a definition and its pins
 * through an archive and do not touch the shared table.
 */
#include "vehicle/microcontroller/graph/microprocessor_block_catalogue.h"

#include "definitions/microcontroller_records/c_definition_logic_node.h"

#include <array>
#include <initializer_list>

namespace
{

// One pin as written in the braces of the entries below. It is a plain aggregate, so {"A",
// catalogue_on_off} is enough for a pin that must be connected, and a third value of true marks an
// optional one.
struct catalogue_pin
{
    // Only a pointer, here to string literals; catalogue_add_pin makes a vx_string from it for the
    // table.
    const char* label;
    e_logic_node_type kind;
    // Of the brace lists below, only "Start Channel" on the two composite reads sets this. The
    // large writes get their optional pins from catalogue_add_large_write instead.
    bool optional = false;
};

// Short names for the enum's values, so that the pin lists below stay readable. The value ends up
// as a plain integer in the pin definition.
constexpr e_logic_node_type catalogue_on_off = e_logic_node_type::on_off;
constexpr e_logic_node_type catalogue_number = e_logic_node_type::number;
constexpr e_logic_node_type catalogue_composite = e_logic_node_type::composite;
constexpr e_logic_node_type catalogue_video = e_logic_node_type::video;
constexpr e_logic_node_type catalogue_audio = e_logic_node_type::audio;

// Icon names indexed by block type, in the same order as the catalogue_add calls: slot 0 is NOT,
// slot 16 Constant On Signal, slot 59 Audio Switchbox. An entry added to the table needs its icon
// at the same position here. More names than microprocessor_block_type_count do not compile, but
// too few do: the remaining slots are then null pointers. Several types share an icon, for example
// 10, 36, 45, 46 and 47 all use "mp_function".
constexpr std::array<const char*, microprocessor_block_type_count> catalogue_icons = {
    "mp_not",
    "mp_and",
    "mp_or",
    "mp_xor",
    "mp_nand",
    "mp_nor",
    "mp_add",
    "mp_subtract",
    "mp_multiply",
    "mp_divide",
    "mp_function",
    "mp_clamp",
    "mp_threshold",
    "mp_memory",
    "mp_abs",
    "mp_constant_number",
    "mp_constant_bool",
    "mp_greater_than",
    "mp_less_than",
    "mp_property_number_slider",
    "mp_property_number_selector",
    "mp_numerical_junction",
    "mp_numerical_switchbox",
    "mp_pid_controller",
    "mp_sr_latch",
    "mp_jk_flipflop",
    "mp_capacitor",
    "mp_blinker",
    "mp_push_to_toggle",
    "mp_composite_read",
    "mp_composite_write",
    "mp_composite_read",
    "mp_composite_write",
    "mp_property_toggle",
    "mp_property_number",
    "mp_delta",
    "mp_function",
    "mp_up_down",
    "mp_modulo",
    "mp_pid_controller",
    "mp_composite_write",
    "mp_composite_write",
    "mp_equal",
    "mp_tooltip_number",
    "mp_tooltip_bool",
    "mp_function",
    "mp_function",
    "mp_function",
    "mp_pulse",
    "mp_timer_on",
    "mp_timer_off",
    "mp_timer_on",
    "mp_timer_off",
    "mp_numerical_switchbox",
    "mp_binary",
    "mp_binary",
    "mp_lua_script",
    "mp_video_switchbox",
    "mp_property_number",
    "mp_audio_switchbox"};

// Appends one pin at the end of the list, so a pin's index is the order in which it was added. The
// kind is stored as a signed integer, which microprocessor_pin_definition::serialise converts
// again for the archive.
void catalogue_add_pin(vx_ring_array<microprocessor_pin_definition>& list, const char* label,
                       e_logic_node_type kind, bool optional)
{
    list.push_back({vx_string(label), static_cast<std::int32_t>(kind), optional});
}

// Appends the next type's entry.
microprocessor_block_definition& catalogue_add(vx_ring_array<microprocessor_block_definition>& table,
                                               e_microprocessor_block_category category, const char* name,
                                               const char* description,
                                               std::initializer_list<catalogue_pin> inputs,
                                               std::initializer_list<catalogue_pin> outputs)
{
    // The entry is created in place in the table and then filled, so it already counts in
    // table.size() on the next line.
    microprocessor_block_definition& entry = table.emplace_back();
    // The size includes the new entry, hence the minus one: the first call sees size 1 and gets
    // type 0, the sixtieth sees 60 and gets type 59. This keeps table.at(type).type equal to type
    // as long as entries are only appended.
    entry.type = table.size() - 1;
    // Kept as a number, the same one that microprocessor_block_category_name takes.
    entry.category = static_cast<std::uint32_t>(category);
    entry.name = vx_string(name);
    entry.description = vx_string(description);
    // The brace lists live only until the caller's full expression ends, so the pins are turned
    // into the entry's own definitions here. Their order in the braces becomes their index in the
    // entry. An empty list leaves the entry without pins on that side.
    for (const catalogue_pin& pin : inputs)
    {
        catalogue_add_pin(entry.inputs, pin.label, pin.kind, pin.optional);
    }
    for (const catalogue_pin& pin : outputs)
    {
        catalogue_add_pin(entry.outputs, pin.label, pin.kind, pin.optional);
    }
    // The reference is for adding pins that do not fit a brace list, as catalogue_add_large_write
    // does. Its callers here use it only before the next append to the table.
    return entry;
}

// The large composite writes: the composite, "Input 1" to "Input 32" (2 to 32 optional), then the
// optional "Start Channel"; one composite output.
void catalogue_add_large_write(vx_ring_array<microprocessor_block_definition>& table, const char* name,
                               const char* description, e_logic_node_type kind)
{
    // Puts the composite at input index 0, before the numbered inputs are added by the loop.
    microprocessor_block_definition& entry = catalogue_add(
        table, e_microprocessor_block_category::composite, name, description,
        {{"Composite Signal", catalogue_composite}}, {{"Modified Composite Signal", catalogue_composite}});
    // Counts from 1, so that "Input n" sits at input index n, after the composite at 0. With
    // "Start Channel" last at index 33, the entry has 34 inputs.
    for (std::int32_t n = 1; n <= 32; ++n)
    {
        const vx_string label = vx_string::construct_int(n, "Input %d");
        // Only n = 1 gives false, so "Input 1" is the one numbered input that is not optional. The
        // label is built at run time as a vx_string, so it is pushed directly and not through
        // catalogue_add_pin, which takes a C string.
        entry.inputs.push_back({label, static_cast<std::int32_t>(kind), n > 1});
    }
    catalogue_add_pin(entry.inputs, "Start Channel", catalogue_number, true);
}

// The order of the calls below is what assigns the type numbers. Inserting, removing or moving an
// entry renumbers those after it and shifts them against catalogue_icons, and also moves the
// targets of the two hidden marks at the end. A new type therefore goes after the last entry,
// together with its icon and a larger microprocessor_block_type_count.
vx_ring_array<microprocessor_block_definition> catalogue_build()
{
    vx_ring_array<microprocessor_block_definition> table;
    // Type 0. The numbers run on from here without gaps, since each call appends exactly one
    // entry.
    catalogue_add(table, e_microprocessor_block_category::logical, "NOT",
                  "Outputs the logical NOT of its input signal.", {{"A", catalogue_on_off}},
                  {{"NOT A", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "AND",
                  "Outputs the logical AND of its two input signals.",
                  {{"A", catalogue_on_off}, {"B", catalogue_on_off}}, {{"A AND B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "OR",
                  "Outputs the logical OR of its two input signals.",
                  {{"A", catalogue_on_off}, {"B", catalogue_on_off}}, {{"A OR B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "XOR",
                  "Outputs the logical XOR of its two input signals.",
                  {{"A", catalogue_on_off}, {"B", catalogue_on_off}}, {{"A XOR B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "NAND",
                  "Outputs the logical NAND of its two input signals.",
                  {{"A", catalogue_on_off}, {"B", catalogue_on_off}}, {{"A NAND B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "NOR",
                  "Outputs the logical NOR of its two input signals.",
                  {{"A", catalogue_on_off}, {"B", catalogue_on_off}}, {{"A NOR B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Add",
                  "Adds the two input values together and outputs the result.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A + B", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Subtract",
                  "Subtracts the second input from the first and outputs the result.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A - B", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Multiply",
                  "Multiplies the two input values and outputs the result.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A x B", catalogue_number}});
    // Type 9, the only arithmetic entry with two outputs: the quotient at index 0 and an on/off
    // "Divide By Zero" signal at index 1.
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Divide",
                  "Divides the first input by the second and outputs the result.",
                  {{"A", catalogue_number}, {"B", catalogue_number}},
                  {{"A / B", catalogue_number}, {"Divide By Zero", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "f(x, y, z)",
                  "Evaluates a mathematical expression with up to 3 input variables and outputs the result.",
                  {{"x", catalogue_number}, {"y", catalogue_number}, {"z", catalogue_number}},
                  {{"f(x, y, z)", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Clamp",
                  "Clamps the input value between a set min and max and outputs the result.",
                  {{"Input Number", catalogue_number}}, {{"Clamped Input", catalogue_number}});
    catalogue_add(
        table, e_microprocessor_block_category::control, "Threshold",
        "Outputs an on/off signal indicating whether or not the input value is within a set threshold.",
        {{"Input Number", catalogue_number}}, {{"Within Threshold", catalogue_on_off}});
    // Type 13. The two on/off signals come first and the number last, so the value to store is at
    // input index 2.
    catalogue_add(
        table, e_microprocessor_block_category::control, "Memory Register",
        "Remembers the input value when receiving a signal to the Set node. When the Reset node receives a "
        "signal, the stored number is cleared to a value that can be customised in the properties panel.",
        {{"Set", catalogue_on_off}, {"Reset", catalogue_on_off}, {"Number to store", catalogue_number}},
        {{"Stored Number", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Abs",
                  "Outputs the absolute value of the input value (negative numbers become positive).",
                  {{"Input Number", catalogue_number}}, {{"Absolute Value", catalogue_number}});
    // Type 15. The empty braces stand for the inputs; a source block like this one has outputs
    // only. The constant and property entries below use the same form.
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Constant Number",
                  "Outputs a constant number that is set on the properties panel.", {},
                  {{"Constant Value", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::logical, "Constant On Signal",
                  "Outputs a constant on signal.", {}, {{"On Signal", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::control, "Greater Than",
                  "Outputs an on signal if the first input is greater than the second.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A > B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::control, "Less Than",
                  "Outputs an on signal if the first value is less than the second.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A << B", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::property, "Property Slider",
                  "Adds a custom slider that will be seen on the microcontroller's property panel when "
                  "placed on a vehicle.",
                  {}, {{"Slider Value", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::property, "Property Dropdown",
                  "Adds a custom dropdown list that will be seen on the microcontroller's property panel "
                  "when placed on a vehicle.",
                  {}, {{"Selected Value", catalogue_number}});
    // Type 21, the reverse of the switchbox that follows: one number goes to one of two outputs.
    // The switch is at input index 1 here but at index 2 in the switchbox, after both values.
    catalogue_add(table, e_microprocessor_block_category::control, "Numerical Junction",
                  "Outputs the input number to one of the outputs depending on whether or not the Switch "
                  "Signal is on. The path that the input doesn't take will output a value of 0.",
                  {{"Value To Pass Through", catalogue_number}, {"Switch Signal", catalogue_on_off}},
                  {{"On Path", catalogue_number}, {"Off Path", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::control, "Numerical Switchbox",
                  "Outputs the first input value when receiving an on signal, and the second when receiving "
                  "an off signal.",
                  {{"First Value (On)", catalogue_number},
                   {"Second Value (Off)", catalogue_number},
                   {"Switch Signal", catalogue_on_off}},
                  {{"Switched Value", catalogue_number}});
    // Type 23. "Active" is the last input, at index 2; in the advanced controller, type 39, the
    // three gains come before it and it moves to index 5.
    catalogue_add(table, e_microprocessor_block_category::control, "PID Controller",
                  "A basic PID controller. The proportional, integral and derivative gains can be set in the "
                  "property panel.",
                  {{"Setpoint", catalogue_number},
                   {"Process Variable", catalogue_number},
                   {"Active", catalogue_on_off}},
                  {{"Control Output", catalogue_number}});
    // Type 24. It has the same pins as the JK flip flop after it, so the two entries differ only
    // in type, name, description and icon.
    catalogue_add(table, e_microprocessor_block_category::logical, "SR Latch",
                  "An SR latch that can be set and reset using two on/off inputs.",
                  {{"Set", catalogue_on_off}, {"Reset", catalogue_on_off}},
                  {{"Output", catalogue_on_off}, {"NOT Output", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "JK Flip Flop",
                  "An JK flip flop that can be set and reset using two on/off inputs.",
                  {{"Set", catalogue_on_off}, {"Reset", catalogue_on_off}},
                  {{"Output", catalogue_on_off}, {"NOT Output", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::control, "Capacitor",
                  "Charges up when receiving an on signal, then discharges over a period of time.",
                  {{"Charge", catalogue_on_off}}, {{"Stored Charge", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::control, "Blinker",
                  "Outputs a value that blinks between on and off at a set rate.",
                  {{"Control Signal", catalogue_on_off}}, {{"Blinking Signal", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "Push To Toggle",
                  "An on/off switch that is toggled every time a new on signal is sent to its input.",
                  {{"Toggle Signal", catalogue_on_off}}, {{"Internal State", catalogue_on_off}});
    // Type 29. The third value makes "Start Channel" optional, so this block can be used with only
    // the composite connected. The number read, type 31, has the same inputs.
    catalogue_add(table, e_microprocessor_block_category::composite, "Composite Read (on/off)",
                  "Reads the on/off value from a selected channel of a composite input.",
                  {{"Composite Signal", catalogue_composite}, {"Start Channel", catalogue_number, true}},
                  {{"Read Value", catalogue_on_off}});
    // Type 30, the write of a single channel, marked hidden at the end. Its name is the same as
    // that of type 41, so a name does not identify a block; the type number does.
    catalogue_add(table, e_microprocessor_block_category::composite, "Composite Write (on/off)",
                  "Writes an on/off value to a selected channel of the composite input.",
                  {{"Composite Signal", catalogue_composite}, {"Set Value", catalogue_on_off}},
                  {{"Modified Composite Signal", catalogue_composite}});
    catalogue_add(table, e_microprocessor_block_category::composite, "Composite Read (number)",
                  "Reads the number value from a selected channel of a composite input.",
                  {{"Composite Signal", catalogue_composite}, {"Start Channel", catalogue_number, true}},
                  {{"Read Value", catalogue_number}});
    // Type 32, also marked hidden at the end. It shares its name with type 40, the large write of
    // numbers.
    catalogue_add(table, e_microprocessor_block_category::composite, "Composite Write (number)",
                  "Writes a number value to a selected channel of the composite input.",
                  {{"Composite Signal", catalogue_composite}, {"Set Value", catalogue_number}},
                  {{"Modified Composite Signal", catalogue_composite}});
    catalogue_add(table, e_microprocessor_block_category::property, "Property Toggle",
                  "Adds a custom on/off toggle that will be seen on the microcontroller's property panel "
                  "when placed on a vehicle.",
                  {}, {{"Toggle Value", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::property, "Property Number",
                  "Adds a custom number input that will be seen on the microcontroller's property panel when "
                  "placed on a vehicle.",
                  {}, {{"Set Number", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Delta",
                  "Outputs the difference between the input and the input from the previous tick.",
                  {{"Input Value", catalogue_number}}, {{"Delta Of Input Value", catalogue_number}});
    // Type 36, the form of type 10 with eight variables. The first three inputs keep the same
    // labels and indices, and w, a, b, c and d follow at indices 3 to 7.
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "f(x, y, z, w, a, b, c, d)",
                  "Evaluates a mathematical expression with up to 8 input variables and outputs the result.",
                  {{"x", catalogue_number},
                   {"y", catalogue_number},
                   {"z", catalogue_number},
                   {"w", catalogue_number},
                   {"a", catalogue_number},
                   {"b", catalogue_number},
                   {"c", catalogue_number},
                   {"d", catalogue_number}},
                  {{"f(x, y, z, w, a, b, c, d)", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::control, "Up/Down Counter",
                  "Has an internal value that will increase and decrease when receiving different signals.",
                  {{"Up", catalogue_on_off}, {"Down", catalogue_on_off}, {"Reset", catalogue_on_off}},
                  {{"Value", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Modulo (fmod)",
                  "Outputs the modulo of input A by input B.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A % B", catalogue_number}});
    catalogue_add(table, e_microprocessor_block_category::control, "PID Controller (Advanced)",
                  "A PID controller with variable proportional, integral and derivative gains.",
                  {{"Setpoint", catalogue_number},
                   {"Process Variable", catalogue_number},
                   {"Proportional Gain", catalogue_number},
                   {"Integral Gain", catalogue_number},
                   {"Derivative Gain", catalogue_number},
                   {"Active", catalogue_on_off}},
                  {{"Control Output", catalogue_number}});
    // Type 40. The number form comes first here and the on/off form second, as type 41, while
    // among the single writes the on/off form has the lower number (30 against 32).
    catalogue_add_large_write(
        table, "Composite Write (number)",
        "Writes up to 32 numbers to a composite link in a single logic tick. Only connected channels will be "
        "modified. The number of inputs and channel to begin writing at can be configured.",
        catalogue_number);
    catalogue_add_large_write(
        table, "Composite Write (on/off)",
        "Writes up to 32 on/off signals to a composite link in a single logic tick. Only connected channels "
        "will be modified. The number of inputs and channel to begin writing at can be configured.",
        catalogue_on_off);
    // Type 42, grouped under arithmetic although its output is on/off; Greater Than and Less Than,
    // with the same kinds of pins, are under control.
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "Equal",
                  "Compares whether or not two numbers are equal within a set accuracy.",
                  {{"A", catalogue_number}, {"B", catalogue_number}}, {{"A = B", catalogue_on_off}});
    // Type 43. The second, empty list stands for the outputs: the two tooltip blocks take signals
    // and pass none on.
    catalogue_add(table, e_microprocessor_block_category::property, "Tooltip Number",
                  "Displays a number on this microcontroller's tooltip when it is looked at by the player on "
                  "a spawned vehicle.",
                  {{"Display Number", catalogue_number}, {"Is Error", catalogue_on_off}}, {});
    catalogue_add(table, e_microprocessor_block_category::property, "Tooltip On/Off",
                  "Displays an on/off signal on this microcontroller's tooltip when it is looked at by the "
                  "player on a spawned vehicle.",
                  {{"Display Signal", catalogue_on_off}}, {});
    catalogue_add(table, e_microprocessor_block_category::arithmetic, "f(x)",
                  "Evaluates a mathematical expression with 1 input variable and outputs the result.",
                  {{"x", catalogue_number}}, {{"f(x)", catalogue_number}});
    // Type 46. Its variables are on/off signals, not numbers, so it is a separate entry from the
    // numeric expressions even though it shares their icon.
    catalogue_add(
        table, e_microprocessor_block_category::logical, "Boolean f(x,y,z,w)",
        "Evaluates a logical expression with up to 4 input variables and outputs the result.",
        {{"x", catalogue_on_off}, {"y", catalogue_on_off}, {"z", catalogue_on_off}, {"w", catalogue_on_off}},
        {{"f(x,y,z,w)", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "Boolean f(x,y,z,w,a,b,c,d)",
                  "Evaluates a logical expression with up to 8 input variables and outputs the result.",
                  {{"x", catalogue_on_off},
                   {"y", catalogue_on_off},
                   {"z", catalogue_on_off},
                   {"w", catalogue_on_off},
                   {"a", catalogue_on_off},
                   {"b", catalogue_on_off},
                   {"c", catalogue_on_off},
                   {"d", catalogue_on_off}},
                  {{"f(x,y,z,w,a,b,c,d)", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::logical, "Pulse (Toggle to Push)",
                  "A switch that outputs a single tick pulse. It can be configured to pulse when being "
                  "switched from off to on (default), on to off, or always when the input signal changes.",
                  {{"Toggle Signal", catalogue_on_off}}, {{"Pulse", catalogue_on_off}});
    // Type 49. Four timers follow one another: TON and TOF take an enable signal and a duration,
    // while RTO and RTF, types 51 and 52, add a "Reset" input at index 2. The on timers name their
    // output "Timing Complete" and the off timers "Timing". Icons alternate in the same order, so
    // the second pair reuses those of the first.
    catalogue_add(table, e_microprocessor_block_category::control, "Timer (TON)",
                  "Variable input timer. Outputs an on signal when the timer reaches its duration. The timer "
                  "will reset when off.",
                  {{"Timer Enable", catalogue_on_off}, {"Duration", catalogue_number}},
                  {{"Timing Complete", catalogue_on_off}});
    catalogue_add(table, e_microprocessor_block_category::control, "Timer (TOF)",
                  "Variable input timer. Outputs an on signal when the timer is less than its duration. The "
                  "timer will reset when off.",
                  {{"Timer Enable", catalogue_on_off}, {"Duration", catalogue_number}},
                  {{"Timing", catalogue_on_off}});
    catalogue_add(
        table, e_microprocessor_block_category::control, "Timer (RTO)",
        "Variable input timer. Outputs an on signal when the timer reaches its duration. The timer will not "
        "reset until it is signalled.",
        {{"Timer Enable", catalogue_on_off}, {"Duration", catalogue_number}, {"Reset", catalogue_on_off}},
        {{"Timing Complete", catalogue_on_off}});
    catalogue_add(
        table, e_microprocessor_block_category::control, "Timer (RTF)",
        "Variable input timer. Outputs an on signal when the timer is less than its duration. The timer will "
        "not reset until it is signalled.",
        {{"Timer Enable", catalogue_on_off}, {"Duration", catalogue_number}, {"Reset", catalogue_on_off}},
        {{"Timing", catalogue_on_off}});
    // Type 53, with the icon of the numerical switchbox. The composite, video and audio
    // switchboxes all keep the pin order of the numerical one: the on signal's source at index 0,
    // the off signal's at 1 and the switch at 2.
    catalogue_add(table, e_microprocessor_block_category::composite, "Composite Switchbox",
                  "Outputs the first input composite when receiving an on signal, and the second when "
                  "receiving an off signal.",
                  {{"First Signal (On)", catalogue_composite},
                   {"Second Signal (Off)", catalogue_composite},
                   {"Switch Signal", catalogue_on_off}},
                  {{"Switched Signal", catalogue_composite}});
    catalogue_add(table, e_microprocessor_block_category::composite, "Number To Composite Binary",
                  "Converts a number (rounded) to binary and outputs the bits as composite on/off signals.",
                  {{"Number To Convert", catalogue_number}}, {{"Binary Signal", catalogue_composite}});
    catalogue_add(
        table, e_microprocessor_block_category::composite, "Composite Binary To Number",
        "Reads the on/off signals of a composite link and encodes them in the bits of an output number.",
        {{"Signal To Convert", catalogue_composite}}, {{"Encoded Number", catalogue_number}});
    // Type 56. Composite data is at index 0 and video at index 1, on the input side as on the
    // output side.
    catalogue_add(table, e_microprocessor_block_category::composite, "Lua Script",
                  "Runs a custom lua script for advanced logic and drawing to monitors.",
                  {{"Data Input", catalogue_composite}, {"Video Input", catalogue_video}},
                  {{"Data Output", catalogue_composite}, {"Video Output", catalogue_video}});
    catalogue_add(table, e_microprocessor_block_category::composite, "Video Switchbox",
                  "Outputs the first input video when receiving an on signal, and the second when receiving "
                  "an off signal.",
                  {{"Video 1 (On)", catalogue_video},
                   {"Video 2 (Off)", catalogue_video},
                   {"Switch Signal", catalogue_on_off}},
                  {{"Video Output", catalogue_video}});
    // Type 58, the only entry with neither inputs nor outputs: its text is meant for a lua script
    // and not for a link. It still takes up a type number and an icon slot, where it reuses
    // "mp_property_number".
    catalogue_add(table, e_microprocessor_block_category::property, "Property Text",
                  "Adds a custom text input that will be seen on the microcontroller's property panel when "
                  "placed on a vehicle, for showing player-defined text within a lua script.",
                  {}, {});
    // Type 59, the last one, which brings the table to 60 entries. It lines up with the last name
    // in catalogue_icons.
    catalogue_add(table, e_microprocessor_block_category::composite, "Audio Switchbox",
                  "Outputs the first input audio when receiving an on signal, and the second when receiving "
                  "an off signal.",
                  {{"Audio 1 (On)", catalogue_audio},
                   {"Audio 2 (Off)", catalogue_audio},
                   {"Switch Signal", catalogue_on_off}},
                  {{"Audio Output", catalogue_audio}});
    // Types 30 and 32 are the single-channel composite writes, whose names the large writes 41 and
    // 40 also carry. They are marked and not removed, because removing them would renumber every
    // later type: Composite Read (number) would drop from 31 to 30. The positions are written as
    // literals, so they must follow any change in the order above.
    table.at(30).hidden = true;
    table.at(32).hidden = true;
    return table;
}

} // namespace

// Passes the label and the kind through the archive. The optional flag is not part of this form,
// so a pin that is read keeps the flag it had before.
void microprocessor_pin_definition::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_string(node, "name", label, "");
    // The archive call takes an unsigned value while kind is signed, so it goes through a local
    // copy.
    auto stored = static_cast<std::uint32_t>(kind);
    archive.serialise_u32(node, "type", stored, 0);
    // Copied back because the call may have replaced the value when reading; when writing, this
    // puts the same number back. The two casts cancel out, even for a negative kind: -1 becomes
    // 4294967295 and then -1 again.
    kind = static_cast<std::int32_t>(stored);
}

// Passes the type, the texts and both pin lists through the archive. The category and the hidden
// mark are not included, so reading leaves these two as they were. The key "type" means the
// block's number in the catalogue here, but the signal kind inside a pin.
void microprocessor_block_definition::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "type", type, 0);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_string(node, "desc", description, "");
    archive.serialise_list(node, "inputs", "i", inputs);
    archive.serialise_list(node, "outputs", "o", outputs);
}

// Gives every caller the same table, where the entry of a type is found at the index equal to its
// number. The reference stays valid until static objects are destroyed at program exit.
const vx_ring_array<microprocessor_block_definition>& microprocessor_block_definitions_get()
{
    // A function-local static is initialised once, on the first call; if several threads arrive
    // together, the others wait until catalogue_build has returned. Later calls only read it, and
    // being const it can be shared without a lock.
    static const vx_ring_array<microprocessor_block_definition> table = catalogue_build();
    return table;
}

// Takes the number stored in a definition's category field. The cases are literals, so a change to
// the numbering of e_microprocessor_block_category has to be repeated here.
vx_string microprocessor_block_category_name(std::uint32_t category)
{
    switch (category)
    {
    case 0:
        return vx_string("arithmetic");
    case 1:
        return vx_string("logical");
    case 2:
        return vx_string("control");
    case 3:
        return vx_string("composite");
    case 4:
        return vx_string("property");
    // Numbers from 5 up, such as one read from an archive, get a name too, so the caller never has
    // to handle a failure.
    default:
        return vx_string("other");
    }
}

// Looks the type up by position in catalogue_icons: 31 gives "mp_composite_read", the same icon as
// 29.
vx_string microprocessor_block_icon_name(std::uint32_t type)
{
    // The bound is checked before the array is indexed, since operator[] does no check of its own.
    // The type is unsigned, so this one comparison is enough: a -1 converted by a caller is a very
    // large number and gets the fallback, which is also the icon of type 16.
    return vx_string(type < microprocessor_block_type_count ? catalogue_icons[type] : "mp_constant_bool");
}
