// The windows' layouts: every control inside its window, none on another, every
// label whole at the window's font on this platform.
#include <gtest/gtest.h>

#include <QFont>

#include <algorithm>
#include <numeric>

#include "gui/dialog_template.h"
#include "gui/dialog_units.h"
#include "layout_checks.h"

namespace retrodisk::test {
namespace {

// The dialog units and the label measurements come from one font here; with two different fonts,
// label sizes would be compared against places scaled for another text size.
std::vector<std::string> faults_of(const gui::WindowTemplate& layout) {
    const QFont font = gui::dialog_font(layout.font_face, layout.font_points);
    return layout_faults(layout, gui::DialogUnits(font), qt_label_needs(font));
}

std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                           [](std::string all, const std::string& line) { return all + line + '\n'; });
}

// Adding a window to the program means adding it to this list too, since the templates are named
// one by one. EXPECT rather than ASSERT lets the loop go on, so one run reports the faults of all
// four windows.
TEST(Layout, EveryWindowHasItsControlsInsideApartAndWhole) {
    for (auto which : {ui::DialogTemplate::main_window, ui::DialogTemplate::pelmor_browser,
                       ui::DialogTemplate::pelmor_initializer, ui::DialogTemplate::gemdos_browser}) {
        const gui::WindowTemplate& layout = gui::window_template(which);
        auto faults = faults_of(layout);
        EXPECT_TRUE(faults.empty()) << joined(faults);
    }
}

TEST(Layout, ControlsOnOneAnotherOutsideTheWindowOrTooSmallForTheirLabelsAreFound) {
    // The places are chosen by the numbers. "ok" covers y 4 to 18 and "cancel" starts at 14, so
    // they share 4 units. "straddle" runs from x 60 to 72 while the group ends at 64, so it is not
    // wholly inside; "inside" is, and must give no fault. "beyond" ends at x 130 in a window 120
    // wide.
    auto layout = gui::parse_window_template(R"({
        "name": "sample", "size": [120, 70], "font": {"face": "MS Sans Serif", "points": 8},
        "controls": [
          {"name": "group",    "kind": "groupbox", "text": "Group", "place": [4, 4, 60, 40]},
          {"name": "inside",   "kind": "edit",     "place": [10, 16, 20, 10]},
          {"name": "ok",       "kind": "button",   "text": "OK", "place": [80, 4, 36, 14]},
          {"name": "cancel",   "kind": "button",   "text": "Cancel", "place": [80, 14, 36, 14]},
          {"name": "straddle", "kind": "edit",     "place": [60, 30, 12, 8]},
          {"name": "cramped",  "kind": "static",   "text": "A label far too long for its place", "place": [4, 48, 30, 8]},
          {"name": "boxed",    "kind": "checkbox", "text": "Verify", "place": [40, 48, 12, 10]},
          {"name": "beyond",   "kind": "checkbox", "text": "On", "place": [100, 60, 30, 10]},
          {"name": "number",   "kind": "edit",     "place": [4, 58, 8, 10], "styles": ["border"], "widest": "255"}
        ]})");
    ASSERT_TRUE(layout);
    auto faults = faults_of(*layout);
    const char* expected[] = {
        "sample: ok [80,4 36x14] overlaps cancel [80,14 36x14]",
        "sample: group [4,4 60x40] overlaps straddle [60,30 12x8]",
        "sample: cramped [4,48 30x8]'s label needs",
        "sample: boxed [40,48 12x10]'s label needs",
        "sample: beyond [100,60 30x10] reaches outside the window's 120x70",
        "sample: number [4,58 8x10]'s label needs",
    };
    // Faults are matched by their beginning, because the text after "label needs" holds a size
    // that depends on this platform's font.
    for (const char* fault : expected) {
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&](const std::string& found) { return found.rfind(fault, 0) == 0; }))
            << "missing: " << fault << "\nfound:\n" << joined(faults);
    }
    // An equal count rules out extra faults, such as one for "inside" within its group.
    EXPECT_EQ(std::size(expected), faults.size()) << joined(faults);
}

}  // namespace
}  // namespace retrodisk::test
