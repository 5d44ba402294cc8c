/*
 * Fills the survey dialog from entries_, reads it back on OK and turns the result into settings.
 * Run() blocks in RunModal; OnInitDialog() copies the entries into the controls, and OnOk() builds
 * fresh entries from them and hands these to ui::SurveySettingsFrom. entries_ and settings_ are
 * replaced together, and only when that conversion succeeds, so a refused OK leaves both as they
 * were.
 */
#include "win32/SurveyFieldsDialog.h"

#include <string>

#include "platform/windows/WideText.h"
#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

// A multi-line edit control ends its lines with "\r\n"; the fields are kept with "\n".
std::string WithControlLineEnds(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Carriage returns already in the text are dropped, so "a\r\nb" does not turn into "a\r\r\nb".
    if (c == '\r') continue;
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace

bool SurveyFieldsDialog::Run(HWND owner) {
  return RunModal(instance_, IDD_SURVEY_FIELDS, owner) == IDOK;
}

bool SurveyFieldsDialog::OnClicked(int id) {
  switch (id) {
    case IDOK:
      OnOk();
      return true;
    default:
      return false;
  }
}

bool SurveyFieldsDialog::OnInitDialog() {
  SetWindowTextW(dialog_, WideFromUtf8(ui::kSurveyCaption).c_str());
  SetControlText(dialog_, IDC_SURVEY_TEXT_LABEL, ui::kSurveyFieldsLabel);
  SetControlText(dialog_, IDC_SURVEY_ZONE_LABEL, ui::kSurveyZoneLabel);
  SetControlText(dialog_, IDC_SURVEY_TIME_EXPANSION_LABEL, ui::kSurveyTimeExpansionLabel);
  SetControlText(dialog_, IDC_SURVEY_TEXT, WithControlLineEnds(entries_.fields));
  SetControlText(dialog_, IDC_SURVEY_ZONE, entries_.zone);
  const HWND choices = GetDlgItem(dialog_, IDC_SURVEY_TIME_EXPANSION);
  for (unsigned factor : ui::TimeExpansionFactors())
    SendMessageW(choices, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(ui::TimeExpansionChoice(factor)).c_str()));
  // The index counts on the combo box keeping the order in which the factors were added.
  SendMessageW(choices, CB_SETCURSEL, ui::TimeExpansionChoiceIndex(entries_.timeExpansion), 0);
  return true;
}

void SurveyFieldsDialog::OnOk() {
  ui::SurveyEntries entries;
  entries.fields = WithoutCarriageReturns(ControlText(dialog_, IDC_SURVEY_TEXT));
  entries.zone = ControlText(dialog_, IDC_SURVEY_ZONE);
  const LRESULT choice =
      SendDlgItemMessageW(dialog_, IDC_SURVEY_TIME_EXPANSION, CB_GETCURSEL, 0, 0);
  const auto& factors = ui::TimeExpansionFactors();
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; that, like an index past the list,
  // becomes factor 1.
  entries.timeExpansion =
      choice >= 0 && static_cast<std::size_t>(choice) < factors.size() ? factors[choice] : 1;
  std::string message;
  std::optional<GuanoSettings> settings = ui::SurveySettingsFrom(entries, &message);
  if (!settings) {
    ui_.MessageBox(message, MsgButtons::kOk, MsgIcon::kWarning);
    return;
  }
  entries_ = std::move(entries);
  settings_ = std::move(*settings);
  EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
