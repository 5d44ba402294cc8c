/*
 * Holds the title and HTML text of the card guide, which the main window passes to a HelpPage. The
 * text is one string joined from adjacent literals, so a piece that breaks off inside a sentence
 * needs its trailing space. The list tags number the steps, so moving one renumbers the rest.
 * Button names and limits are written out here by hand and have to be changed along with the
 * program.
 */
#pragma once

namespace tk6200::gui {

// Used as the help window's title, so it is plain text without tags; like the guide it is read as
// UTF-8.
inline constexpr const char* kPrepareHelpTitle = "How to prepare a card";

// The short guide the Help button shows: the order in which a card is made ready.
inline constexpr const char* kPrepareCardHelp =
    "<h3>How to prepare a card for the TK6200</h3>"
    "<ol>"
    "<li>Put the CompactFlash card into the card reader and press <b>Refresh</b>. Choose the "
    "card in <b>Select CF card</b>. The status pane tells what the card holds and whether it "
    "is ready for the recorder.</li>"
    "<li>A new or damaged card: press <b>Format</b>. Formatting erases everything on the "
    "card; the question defaults to No.</li>"
    "<li>Make a recording profile collection with <b>New file</b> (or change one with "
    "<b>Edit file</b>) and save it as a <i>.kvprof</i> file. A collection holds up to ten "
    "profiles; names have at most eight characters.</li>"
    "<li>Press <b>Transfer file</b> and choose the collection: it goes onto the card as "
    "PROFILE.INI, first on the card where the recorder looks for it.</li>"
    "<li>For replay, make a play list (<b>New list</b>, at most 250 WAV files) and copy it "
    "with <b>Transfer list</b>.</li>"
    "<li>A firmware update: <b>Transfer</b> under <i>Transfer TK6200 firmware to CF "
    "card</i>, then start the recorder with the card in it.</li>"
    "</ol>"
    "<p>Every card job is read back and checked before the card is let go; the status pane "
    "ends with the card check. Wait for <i>Ready for the recorder</i> before taking the card "
    "out.</p>"
    "<p>Recordings: <b>Info</b> shows one recording's data, <b>File management</b> lists a "
    "folder (click a heading to sort) and copies recordings under names with their date, "
    "<b>Clean file</b> writes copies without the recorder's block.</p>";

}  // namespace tk6200::gui
