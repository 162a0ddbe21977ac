// Generated looks of characters without a player, and the seasonal costumes laid over them.
// Every draw comes from the caller's state through random_lcg_next, so the same seed and category
// give the same look on every process.

#include "engine/core/random.h"
#include "engine/serialise/formats/c_character_visual_data.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace
{

// ---- the three draws

// One draw; the element at (r mod count), the remainder taken as a 16-bit value. An empty list
// gives the default value (no caller passes one).
template <typename T>
T pick(std::span<const T> list, std::uint32_t& state)
{
    // Drawn before the empty check, so the state advances by one step whatever the list holds and
    // later draws do not shift.
    const std::uint32_t r = random_lcg_next(state);
    if (list.empty())
        return T{};
    // With 7 entries, r = 20 gives index 6. The index depends on the list's length, so adding an
    // entry changes looks for existing seeds.
    const auto index = static_cast<std::uint16_t>(r % static_cast<std::uint32_t>(list.size()));
    return list[index];
}

// One draw; true when r / 32767 < p in single precision.
bool roll(float p, std::uint32_t& state)
{
    // For p = 0.1, r = 3276 passes and 3277 does not.
    return static_cast<float>(random_lcg_next(state)) / 32767.0f < p;
}

// One draw; r mod k.
std::uint32_t draw_mod(std::uint32_t k, std::uint32_t& state)
{
    // k must not be 0, as this is an integer remainder.
    return random_lcg_next(state) % k;
}

// ---- candidate lists of the outfit

// A short list of mesh values, kept on the stack.
struct candidate_list
{
    // Values past the sixteenth are dropped silently by add. The longest list built below, the
    // civilian garments, has 10.
    std::array<std::int32_t, 16> items{};
    std::uint32_t count = 0;

    void add(std::initializer_list<std::int32_t> values)
    {
        for (const std::int32_t value : values)
        {
            if (count < items.size())
                items[count++] = value;
        }
    }
    // The span points into this list, so the list has to outlive it.
    [[nodiscard]] std::span<const std::int32_t> view() const { return {items.data(), count}; }
};

// One list per slot, each used for at most one draw per look. A value listed twice would be twice
// as likely.
struct outfit_candidates
{
    candidate_list hair;
    candidate_list hat;
    candidate_list eyebrows;
    candidate_list garment;
    candidate_list glasses;
    candidate_list mask;
    candidate_list moustache;
    candidate_list beard;
};

// The base lists come first and the category's values are appended, so 0 (none) stays possible for
// every slot but the eyebrows. A worker's hats are 0, 1, 6 and 11: r = 6 gives 6 mod 4 = 2, hat 6.
outfit_candidates male_candidates(std::int32_t category)
{
    outfit_candidates c;
    c.hair.add({0, 1, 2, 3, 4, 5, 6});
    c.hat.add({0});
    c.eyebrows.add({1, 2, 3, 4});
    c.garment.add({0});
    c.glasses.add({0, 1});
    c.mask.add({0});
    c.moustache.add({0, 1, 2, 3, 4, 5});
    c.beard.add({0, 1, 2, 3, 4, 5});
    switch (category)
    {
    case 0:
        c.hat.add({2, 3, 4, 5, 6, 8, 9});
        c.glasses.add({2, 5});
        break;
    case 1:
        c.hat.add({1, 6, 11});
        c.glasses.add({2});
        c.garment.add({2, 4});
        break;
    case 2:
        c.hat.add({1, 5});
        c.glasses.add({2});
        c.garment.add({3, 2, 4});
        break;
    case 4:
        c.glasses.add({3, 2});
        c.garment.add({4});
        break;
    case 5:
        c.hat.add({3, 1});
        c.glasses.add({2});
        break;
    case 6:
        c.hat.add({6, 11});
        c.garment.add({3});
        break;
    case 7:
        c.hat.add({8});
        c.garment.add({7});
        break;
    case 8:
        c.mask.add({1});
        c.garment.add({3, 5});
        break;
    case 9:
        c.garment.add({1, 3});
        break;
    case 10:
        c.glasses.add({3, 4});
        break;
    case 11:
        c.hat.add({1, 10});
        c.glasses.add({2, 5, 4});
        c.garment.add({6, 89, 90, 91, 92, 93, 94, 95, 96});
        break;
    default:
        // 3 (waiter) and categories past the table add nothing.
        break;
    }
    return c;
}

// Females have their own mesh numbers, such as hair 7 to 13 where males use 0 to 6. Eyebrows,
// moustache and beard offer only 0, and category 3 has no case, so it keeps the base lists.
outfit_candidates female_candidates(std::int32_t category)
{
    outfit_candidates c;
    c.hair.add({7, 8, 9, 10, 11, 12, 13});
    c.hat.add({0});
    c.eyebrows.add({0});
    c.garment.add({0});
    c.glasses.add({0, 10});
    c.mask.add({0});
    c.moustache.add({0});
    c.beard.add({0});
    switch (category)
    {
    case 0:
        c.hat.add({15, 16, 17, 18, 19, 21, 22});
        c.glasses.add({6});
        break;
    case 1:
        c.hat.add({14, 24, 19});
        c.glasses.add({6});
        c.garment.add({10, 12});
        break;
    case 2:
        c.hat.add({14, 18});
        c.glasses.add({6});
        c.garment.add({10, 12});
        break;
    case 4:
        c.glasses.add({8, 6});
        c.garment.add({12});
        break;
    case 5:
        c.hat.add({16, 14});
        c.glasses.add({6});
        break;
    case 6:
        c.hat.add({19, 24});
        break;
    case 7:
        c.hat.add({21});
        c.garment.add({15});
        break;
    case 8:
        c.mask.add({3});
        c.garment.add({11, 13});
        break;
    case 9:
        c.garment.add({9});
        break;
    case 10:
        c.glasses.add({8, 9});
        break;
    case 11:
        c.hat.add({14, 23});
        c.glasses.add({6, 7, 9});
        c.garment.add({14, 57, 58, 59, 60, 61, 62, 63, 64});
        break;
    default:
        break;
    }
    return c;
}

// 5 is in the male list of category 8 and 13 in the female one. Outfit, colours and the Halloween
// costume share this test, so a new suit number belongs here.
bool is_hazmat_suit(std::int32_t clothing)
{
    return clothing == 5 || clothing == 13;
}

// ---- palettes of the colours, as indices into work_colors

constexpr std::array<std::uint8_t, 5> palette_plain{0, 2, 3, 4, 9};
// Entries have to stay below 16, since w() does not check them. Both order and length decide which
// colour a given draw yields.
constexpr std::array<std::uint8_t, 4> palette_worker{4, 3, 1, 9};
constexpr std::array<std::uint8_t, 5> palette_fishing{0, 9, 4, 12, 3};
constexpr std::array<std::uint8_t, 2> palette_waiter{9, 4};
constexpr std::array<std::uint8_t, 5> palette_military{6, 8, 7, 4, 5};
constexpr std::array<std::uint8_t, 4> palette_uniform{9, 4, 3, 10};
constexpr std::array<std::uint8_t, 7> palette_wetsuit{4, 2, 3, 15, 13, 14, 0};
constexpr std::array<std::uint8_t, 9> palette_civilian{0, 2, 3, 15, 4, 9, 10, 11, 12};

// A category outside 0..11 takes category 0's palette: a pick always has an element.
std::span<const std::uint8_t> palette_of(std::int32_t category)
{
    // Category 4 has no case and shares the plain palette. The spans point at namespace-scope
    // constants, so they stay valid after the return.
    switch (category)
    {
    case 1:
        return palette_worker;
    case 2:
        return palette_fishing;
    case 3:
        return palette_waiter;
    case 5:
        return palette_military;
    case 6:
    case 7:
    case 8:
    case 9:
        return palette_uniform;
    case 10:
        return palette_wetsuit;
    case 11:
        return palette_civilian;
    default:
        return palette_plain;
    }
}

// Redraws of a "while" rule. Every palette holds a colour that ends the loop, and over its whole
// period this generator gives at most 21 draws in a row that keep one of these loops going; the
// bound only keeps the loop finite and never changes a look.
constexpr std::uint32_t redraw_limit = 256;

constexpr vx_color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return {r, g, b, 255};
}

template <std::size_t N>
const vx_color& by_selector(const std::array<vx_color, N>& list, std::uint32_t selector)
{
    // The reference points into the list. Callers pass temporary arrays, so they have to copy the
    // colour within the same statement, as an assignment does.
    return list[selector % N];
}

// The colour generation, step by step, over the working colours.
class colour_generator
{
public:
    // The look is held by reference and is the same record that run writes to. Run changes only
    // colours, while the steps read the gender and mesh numbers from it, so no step sees a value
    // changed by another through the record.
    colour_generator(const c_character_visual_data& look, std::int32_t category, std::uint32_t& state)
        : m_look(look), m_category(category), m_state(state), m_palette(palette_of(category)),
          m_work(character_appearance_tables().work_colors)
    {
    }

    // The order of the steps fixes the order of the draws, so swapping two of them changes the
    // looks of existing seeds. The body colours are copied out last because choose_mesh_colours
    // still recolours them for a hazmat suit.
    void run(c_character_visual_data& out)
    {
        choose_flags();
        choose_body();
        apply_category_rules();
        choose_mesh_colours(out);
        out.color_skin = skin;
        out.color_chest = chest;
        out.color_shoulders = shoulders;
        out.color_arms = arms;
        out.color_belt = belt;
        out.color_legs_upper = legs_upper;
        out.color_legs_lower = legs_lower;
        out.color_feet = feet;
    }

private:
    [[nodiscard]] bool is(std::int32_t k) const { return m_category == k; }
    [[nodiscard]] const vx_color& w(std::uint32_t n) const { return m_work[n]; }
    vx_color pick_colour() { return w(pick(m_palette, m_state)); }
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes one argument.
    bool roll(float p) { return ::roll(p, m_state); }

    // First draws the flags, then lets the category overrule them. A flag settled by an earlier
    // one costs no draw, so the number of draws varies: when every roll fails, a, b, c, d and g
    // are drawn, giving a, e and f true and the others false.
    void choose_flags()
    {
        a = !roll(0.1f);
        b = a ? roll(0.1f) : true;
        c = roll(0.1f);
        d = c ? true : roll(0.35f);
        e = a ? true : roll(0.1f);
        if (b)
        {
            f = roll(0.1f);
            g = f ? roll(0.1f) : false;
        }
        else
        {
            f = true;
            g = roll(0.1f);
        }

        // Overruling after the draws keeps the earlier part of the sequence the same for all
        // categories. Categories 2 and 4 add one roll of their own here.
        const std::int32_t k = m_category;
        if (k == 1 || k == 2 || k == 3 || (k >= 5 && k <= 9))
        {
            a = true;
            b = false;
            c = false;
            f = true;
            if (k == 1)
                d = false;
            // Seven in ten fishers get footwear and lower legs in one colour, replacing the value
            // drawn above.
            if (k == 2)
                g = roll(0.7f);
            if (k == 3 || k == 5)
                g = false;
            // True for 1, 2 and 3; categories 6 to 9 set it back to false just below, so they and
            // 5 draw no belt colour in choose_body.
            e = k != 5;
            if (k >= 6 && k <= 9)
            {
                e = false;
                g = false;
            }
        }
        else if (k == 11)
        {
            // A female of this category keeps the e drawn above.
            if (m_look.is_male)
                e = true;
            g = false;
            a = true;
        }
        else if (k == 4)
        {
            // Arms, shoulders and lower legs stay skin. With a false, s depends on the gender, so
            // a male's chest stays skin too and a female's is coloured.
            a = false;
            b = true;
            c = true;
            d = true;
            e = roll(0.1f);
        }
        else if (k == 10)
        {
            d = false;
            e = false;
            f = false;
            g = false;
        }
        // Has to follow the category rules, which may have changed a.
        s = a || k == 10 || !m_look.is_male;
    }

    void choose_body()
    {
        const c_character_appearance_tables& tables = character_appearance_tables();
        // The index is kept because choose_mesh_colours matches the hair colour to it.
        skin_index = draw_mod(static_cast<std::uint32_t>(tables.skin_colors.size()), m_state);
        skin = tables.skin_colors.at(skin_index);
        // Parts start as bare skin and the steps below cover them, so a part that no step touches
        // shows skin.
        chest = shoulders = arms = belt = legs_upper = legs_lower = feet = skin;

        if (s)
        {
            chest = pick_colour();
            if (!c && !d)
                arms = pick_colour();
        }
        legs_upper = pick_colour();
        if (is(0))
        {
            // Compares colours, not indices, and redraws until the legs differ from work colour 0.
            // A category past the table also draws from this palette but skips this rule.
            for (std::uint32_t i = 0; i < redraw_limit && legs_upper == w(0); ++i)
                legs_upper = pick_colour();
        }
        if (s && !c)
        {
            // With bare arms the shoulders match the chest in six of ten cases; otherwise they
            // take a draw of their own, which may still give the chest colour.
            if (!d)
                shoulders = chest;
            else
                shoulders = roll(0.6f) ? chest : pick_colour();
        }
        if (is(1))
        {
            // Replaces the arm colour picked above; that draw has already been made and still
            // counts in the sequence.
            arms = chest;
            if (roll(0.35f))
                shoulders = w(9);
        }
        if (e)
        {
            // Short-circuits when the chest is bare: the belt cannot copy a shirt then, and no
            // draw is made.
            const bool h = s ? roll(0.35f) : false;
            const bool low = static_cast<float>(random_lcg_next(m_state)) / 32767.0f < 0.2f;
            if (h)
            {
                belt = chest;
                // The result is thrown away, but the draw moves the state on, so removing it would
                // change the colours drawn afterwards.
                if (low)
                    (void)random_lcg_next(m_state);
            }
            else
            {
                belt = low ? legs_upper : pick_colour();
            }
        }
        // Lower legs come before the feet because the feet may copy them. With both b and g true,
        // the lower legs are still skin and so are the feet.
        if (!b)
            legs_lower = g ? pick_colour() : legs_upper;
        if (g)
            feet = legs_lower;
        else
            feet = f ? pick_colour() : skin;
    }

    void apply_category_rules()
    {
        if (is(1))
        {
            // Set before uniform_rules, which leaves colour 4 on the feet unchanged.
            if (!g)
                feet = w(4);
            uniform_rules();
        }
        else if (is(2))
        {
            uniform_rules();
        }
        else if (is(5))
        {
            // The replacements run in order and see each other's results: chest 4 with legs 7
            // first turns the chest to 7, which now equals the legs, so the legs become 4.
            if (chest == w(4))
                chest = w(7);
            if (chest == w(8))
                chest = w(6);
            if (legs_upper == chest)
                legs_upper = w(4);
            if (legs_upper == w(8))
                legs_upper = w(5);
            shoulders = arms = belt = chest;
            legs_lower = legs_upper;
            if (feet == w(7))
                feet = w(4);
            // category_finish has no rule for category 5, so nothing is missed by leaving here.
            return;
        }
        else if (m_category >= 6 && m_category <= 9)
        {
            // The palette is 9, 4, 3, 10. The chest ends as 9 or 10 and the trousers below as 4 or
            // 3, so a light top meets dark trousers whatever was drawn.
            if (chest == w(4))
                chest = w(9);
            else if (chest == w(3))
                chest = w(10);
            // With d true the arms are left as skin.
            if (!d)
                arms = chest;
            shoulders = chest;
            if (legs_upper == w(9))
                legs_upper = w(4);
            if (legs_upper == w(10))
                legs_upper = w(3);
            legs_lower = legs_upper;
            feet = w(4);
            belt = chest;
        }
        category_finish();
    }

    // Workers and fishers: colours that read as one uniform.
    void uniform_rules()
    {
        // Separates shirt from trousers before the replacements below. Those may bring them
        // together again, which is accepted unless garment 2 or 10 is worn.
        for (std::uint32_t i = 0; i < redraw_limit && chest == legs_upper; ++i)
            chest = pick_colour();
        if (legs_upper == w(9))
        {
            // The lower legs follow the new colour unless they had a draw of their own.
            legs_upper = is(1) ? w(3) : w(5);
            if (!g)
                legs_lower = legs_upper;
        }
        if (chest == w(0))
            chest = w(9);
        else if (chest == w(12))
            chest = w(11);
        belt = chest;
        const std::int32_t clothing = m_look.clothing_mesh;
        // With these garments the belt follows the trousers, and the chest has to differ from
        // them. A worker with chest 3 and legs 9 has legs 3 by now, equal to the chest, so the
        // chest becomes 9.
        if (clothing == 2 || clothing == 10)
        {
            belt = legs_upper;
            if (chest == legs_upper)
            {
                if (chest == w(9) || chest == w(0) || chest == w(12))
                    chest = w(4);
                else if (chest == w(4) || chest == w(3))
                    chest = w(9);
            }
        }
        if (shoulders == w(12))
            shoulders = w(9);
        if (shoulders == w(0))
            shoulders = w(4);
        if (is(2))
        {
            // One fisher in four gets shoulders in the chest colour. This comes before the arms,
            // which copy the shoulders.
            if (draw_mod(4, m_state) == 0)
                shoulders = chest;
            if (!d)
                arms = shoulders;
        }
        else if (!d)
        {
            arms = chest;
        }
        // One replacement at most: 0 becomes 4, while 9, 12 and 3 become 11.
        if (feet == w(0))
            feet = w(4);
        else if (feet == w(9) || feet == w(12) || feet == w(3))
            feet = w(11);
        // Follows the replacement above so that lower legs and feet still match after it.
        if (g)
            legs_lower = feet;
    }

    void category_finish()
    {
        if (is(11))
        {
            const vx_color belt2 = e ? chest : belt;
            // Applies only when chest, shoulders and arms show three different colours; one
            // matching pair is enough to leave them alone.
            if (shoulders != chest && chest != arms && arms != shoulders)
                shoulders = chest;
            // Trousers may be neither 12, 0 nor the chest colour. The lower legs are copied after
            // the loop so that they get the final one.
            for (std::uint32_t i = 0;
                 i < redraw_limit && (legs_upper == w(12) || legs_upper == w(0) || legs_upper == chest); ++i)
                legs_upper = pick_colour();
            belt = belt2;
            if (!b)
                legs_lower = legs_upper;
        }
        else if (is(3))
        {
            // Fixed colours replace what was drawn: 9 above, 4 below. The arms still follow d,
            // which was rolled at random.
            chest = shoulders = belt = w(9);
            arms = d ? skin : w(9);
            legs_upper = legs_lower = feet = w(4);
        }
        else if (is(10))
        {
            // Arms and feet are left out: the arms keep their palette colour or skin, and the feet
            // are skin because f and g are false.
            chest = shoulders = belt = legs_upper = legs_lower = w(4);
        }
    }

    void choose_mesh_colours(c_character_visual_data& out)
    {
        const c_character_appearance_tables& tables = character_appearance_tables();
        // The draw is made once and then remapped by skin, so the number of draws does not depend
        // on the skin. With skin 7, a drawn 1 becomes 4 and a drawn 7 becomes 5; skins 0 and 2
        // keep what was drawn.
        std::uint32_t j = draw_mod(static_cast<std::uint32_t>(tables.hair_colors.size()), m_state);
        switch (skin_index)
        {
        case 1:
            if (j == 0)
                j = 3;
            else if (j == 1)
                j = 2;
            break;
        case 3:
        case 4:
            if (j == 3)
                j = 2;
            break;
        case 5:
        case 6:
            if (j == 2)
                j = 4;
            else if (j == 3 || j == 7)
                j = 5;
            break;
        case 7:
            if (j <= 2)
                j = 4;
            else if (j == 3 || j == 7)
                j = 5;
            break;
        default:
            break;
        }
        out.color_mesh_hair = tables.hair_colors.at(j);

        // Both branches cost one draw, so the hat does not shift the colours that follow.
        if (m_look.hat_mesh == 6 || m_look.hat_mesh == 19)
        {
            constexpr std::array<std::uint8_t, 3> hard_hats{9, 0, 12};
            out.color_mesh_hat = w(hard_hats[draw_mod(3, m_state)]);
        }
        else
        {
            out.color_mesh_hat = pick_colour();
        }
        out.color_glasses = pick_colour();
        // Masks 1 and 3 take no draw, so they move the draws for the garment one step earlier.
        out.color_mesh_mask = m_look.mask_mesh == 1 || m_look.mask_mesh == 3 ? w(4) : pick_colour();

        const std::int32_t clothing = m_look.clothing_mesh;
        // Tested before the category so that a fisher's garment 4 or 12 gets its own colours
        // rather than the belt's.
        if (clothing == 4 || clothing == 12)
        {
            constexpr std::array<std::uint8_t, 4> life_jackets{13, 14, 12, 15};
            out.color_mesh_clothing = w(life_jackets[draw_mod(4, m_state)]);
        }
        else if (is(2))
        {
            // The other garments of a fisher copy the belt. For garments 2 and 10 uniform_rules
            // made that the trousers colour, which is why this branch stands before the one for
            // those garments.
            if (clothing == 3)
                out.color_mesh_clothing = draw_mod(2, m_state) == 0 ? w(0) : w(11);
            else
                out.color_mesh_clothing = belt;
        }
        else if (clothing == 2 || clothing == 10)
        {
            out.color_mesh_clothing = w(4);
        }
        else if (!is(8) && !is(9))
        {
            // A suit number worn with a category other than 2, 8 or 9 ends here too and leaves the
            // body colours alone.
            out.color_mesh_clothing = pick_colour();
        }
        else if (is_hazmat_suit(clothing))
        {
            constexpr std::array<std::uint8_t, 3> suits{0, 12, 9};
            const vx_color suit = w(suits[draw_mod(3, m_state)]);
            out.color_mesh_clothing = suit;
            // Changes the working colours, which run copies out afterwards. The feet keep their
            // colour and the lower legs take it over.
            chest = shoulders = arms = belt = legs_upper = suit;
            legs_lower = feet;
        }
        else
        {
            // What remains are the other garments of categories 8 and 9, including none.
            out.color_mesh_clothing = w(9);
        }
    }

    const c_character_visual_data& m_look;
    std::int32_t m_category;
    // The caller's own state, so its next draws continue where this generator stops.
    std::uint32_t& m_state;
    std::span<const std::uint8_t> m_palette;
    const std::array<vx_color, 16>& m_work;

    // Rolled first: when false, b and e become true without a roll. It also feeds s.
    bool a = false;
    // Lower legs stay bare in choose_body.
    bool b = false;
    // Arms and shoulders stay bare in choose_body; a drawn true also makes d true.
    bool c = false;
    // Arms stay bare, and the shoulders may differ from the chest.
    bool d = false;
    // The belt gets a colour in choose_body instead of staying skin.
    bool e = false;
    // Feet get a colour of their own; read only when g is false.
    bool f = false;
    // Feet and lower legs share one colour.
    bool g = false;
    // The chest is covered; without it the shoulders stay skin in choose_body too, except for a
    // worker.
    bool s = false;
    std::uint32_t skin_index = 0;
    // Working colours: choose_body fills them, the category rules adjust them and run copies them
    // out.
    vx_color skin;
    vx_color chest;
    vx_color shoulders;
    vx_color arms;
    vx_color belt;
    vx_color legs_upper;
    vx_color legs_lower;
    vx_color feet;
};

} // namespace

void c_character_visual_data::generate_outfit(std::int32_t category, std::uint32_t& state)
{
    // The lists live in this local and the picks read them through views. The order of the picks
    // is part of what a seed means, so a new pick belongs after the existing ones.
    const outfit_candidates c = is_male ? male_candidates(category) : female_candidates(category);
    hair_mesh = pick(c.hair.view(), state);
    hat_mesh = pick(c.hat.view(), state);
    upper_mesh = pick(c.eyebrows.view(), state);
    clothing_mesh = pick(c.garment.view(), state);
    glasses_mesh = pick(c.glasses.view(), state);
    mask_mesh = pick(c.mask.view(), state);
    if (is_male)
    {
        // Of ten values, 0 to 2 give a clean face, 3 and 4 a moustache, 5 to 8 both and 9 a beard.
        // The lists contain 0 themselves, so a picked moustache or beard can still be none.
        const std::uint32_t d = draw_mod(10, state);
        if (d <= 2)
        {
            mid_mesh = 0;
            lower_mesh = 0;
        }
        else if (d <= 4)
        {
            mid_mesh = pick(c.moustache.view(), state);
            lower_mesh = 0;
        }
        else if (d <= 8)
        {
            mid_mesh = pick(c.moustache.view(), state);
            lower_mesh = pick(c.beard.view(), state);
        }
        else
        {
            mid_mesh = 0;
            lower_mesh = pick(c.beard.view(), state);
        }
    }
    else
    {
        // Both lists hold only 0; the draws are made all the same.
        mid_mesh = pick(c.moustache.view(), state);
        lower_mesh = pick(c.beard.view(), state);
    }
    // Cleared after the picks, so that a suit does not change the number of draws. A moustache
    // stays.
    if (is_hazmat_suit(clothing_mesh))
    {
        lower_mesh = 0;
        hair_mesh = 0;
        hat_mesh = 0;
    }
}

void c_character_visual_data::generate_colors(std::int32_t category, std::uint32_t& state)
{
    // Reads hat, mask and garment from this record, so generate_outfit has to run first for the
    // colours to suit the outfit.
    colour_generator generator(*this, category, state);
    generator.run(*this);
}

// Overwrites hat, garment and their colours, so it has to run after generate_outfit and
// generate_colors, which would replace them.
void c_character_visual_data::apply_halloween_costume(std::uint32_t selector)
{
    const std::uint32_t a = selector;
    constexpr std::array<std::int32_t, 4> male_hats{29, 27, 9, 4};
    constexpr std::array<std::int32_t, 6> male_costumes{0, 17, 17, 19, 19, 5};
    constexpr std::array<std::int32_t, 4> female_hats{30, 28, 22, 17};
    constexpr std::array<std::int32_t, 6> female_costumes{0, 18, 18, 20, 20, 13};
    const auto& hats = is_male ? male_hats : female_hats;
    const auto& costumes = is_male ? male_costumes : female_costumes;

    // Hat and costume use different remainders of one number. For a male, selector 6 gives hat 9
    // and costume entry 0, which is none; the shark rule then takes entry 1 + 6 mod 5 = 2, costume
    // 17.
    hat_mesh = hats[a % 4];
    std::int32_t c = costumes[a % 6];
    if (hat_mesh == 9 || hat_mesh == 22)
    {
        // A shark hat never goes without a costume: the empty choice is left out.
        c = costumes[1 + a % 5];
    }
    // Without a costume the worn garment stays, and c takes its number so that the colour rules
    // below apply to it: a hazmat suit already worn is recoloured as well.
    if (c != 0)
        clothing_mesh = c;
    else
        c = clothing_mesh;

    const std::array<vx_color, 16>& w = character_appearance_tables().work_colors;
    if (c == 17 || c == 18)
    {
        const std::array<vx_color, 5> undead{w[2], w[15], w[11], w[14], w[12]};
        color_mesh_clothing = by_selector(undead, a);
    }
    else if (is_hazmat_suit(c))
    {
        constexpr std::array<vx_color, 4> suits{rgb(233, 255, 0), rgb(178, 255, 0), rgb(114, 255, 0),
                                                rgb(246, 255, 0)};
        color_mesh_clothing = by_selector(suits, a);
    }
    else if (c == 19 || c == 20)
    {
        const std::array<vx_color, 5> skeletons{w[9], rgb(191, 0, 255), rgb(255, 0, 144), rgb(0, 216, 255),
                                                rgb(55, 255, 0)};
        color_mesh_clothing = by_selector(skeletons, a);
    }

    // The male and female numbers of a hat share one colour list, so a new hat needs both numbers
    // here.
    switch (hat_mesh)
    {
    case 4:
    case 17:
        color_mesh_hat = by_selector(std::array<vx_color, 2>{rgb(114, 105, 79), rgb(76, 74, 35)}, a);
        break;
    case 9:
    case 22:
        color_mesh_hat =
            by_selector(std::array<vx_color, 3>{rgb(118, 117, 145), rgb(83, 96, 107), rgb(59, 65, 66)}, a);
        break;
    case 27:
    case 28:
        color_mesh_hat = by_selector(
            std::array<vx_color, 4>{rgb(103, 0, 193), rgb(45, 45, 45), rgb(33, 29, 140), rgb(25, 25, 25)}, a);
        break;
    case 29:
    case 30:
        color_mesh_hat =
            by_selector(std::array<vx_color, 5>{rgb(252, 146, 47), rgb(232, 156, 16), rgb(255, 155, 0),
                                                rgb(168, 76, 0), rgb(168, 168, 0)},
                        a);
        break;
    default:
        break;
    }
}

// For a male, selector 11 gives costume 11 mod 9 = 2, number 21, and hat 11 mod 10 = 1, number 33.
// Both then take santa colour 11 mod 5 = 1, so jacket and hat match.
void c_character_visual_data::apply_christmas_costume(std::uint32_t selector)
{
    const std::uint32_t a = selector;
    constexpr std::array<std::int32_t, 10> male_hats{31, 33, 33, 35, 37, 39, 41, 43, 45, 47};
    constexpr std::array<std::int32_t, 9> male_costumes{0, 0, 21, 23, 25, 27, 29, 31, 33};
    constexpr std::array<std::int32_t, 10> female_hats{32, 34, 34, 36, 38, 40, 42, 44, 46, 48};
    constexpr std::array<std::int32_t, 9> female_costumes{0, 0, 22, 24, 26, 28, 30, 32, 34};
    constexpr std::array<vx_color, 5> santa{rgb(255, 0, 0), rgb(181, 0, 0), rgb(0, 181, 36), rgb(0, 247, 49),
                                            rgb(135, 51, 51)};

    std::int32_t c = (is_male ? male_costumes : female_costumes)[a % 9];
    hat_mesh = (is_male ? male_hats : female_hats)[a % 10];
    // Two of the nine entries are 0 and keep the worn garment; the colour test below then looks at
    // that one.
    if (c != 0)
        clothing_mesh = c;
    else
        c = clothing_mesh;
    if (c == 21 || c == 22)
        color_mesh_clothing = by_selector(santa, a);

    // Hats other than these four keep the colour they had.
    switch (hat_mesh)
    {
    case 31:
    case 32:
        color_mesh_hat =
            by_selector(std::array<vx_color, 6>{rgb(232, 230, 199), rgb(104, 88, 56), rgb(96, 54, 17),
                                                rgb(61, 50, 41), rgb(96, 40, 4), rgb(206, 194, 167)},
                        a);
        break;
    case 33:
    case 34:
        color_mesh_hat = by_selector(santa, a);
        break;
    default:
        break;
    }
}
