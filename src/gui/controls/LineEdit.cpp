/*
 * Wraps QLineEdit with access to its text as 8-bit strings and 64-bit numbers, and filters typed
 * characters. The number methods go through GetText() and SetText(), so the encoding is converted
 * in one place; the filter acts only in keyPressEvent().
 */
#include "gui/controls/LineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <limits>

#include "gui/controls/QtText.h"

namespace tk6200::controls {
namespace {

// QLineEdit's own upper bound, which stands for "no limit".
constexpr int kLargestLimit = 32767;

}  // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {}

LineEdit::~LineEdit() = default;

int LineEdit::SetLimit(int limit) {
  setMaxLength(limit > 0 ? limit : kLargestLimit);
  int previous = cachedLimit_;
  // Caches the limit as it was passed, not as applied: after SetLimit(0) the cache holds 0, and
  // GetLimit() replaces it with 32767.
  cachedLimit_ = limit;
  return previous;
}

int LineEdit::GetLimit() {
  cachedLimit_ = maxLength();
  return cachedLimit_;
}

void LineEdit::SetAllowedChars(std::optional<std::string> allowed) {
  if (allowed)
    allowed_ = ToQString(*allowed);
  else
    allowed_.reset();
}

std::optional<std::string> LineEdit::GetAllowedChars() const {
  if (!allowed_) return std::nullopt;
  return ToStdString(*allowed_);
}

std::string LineEdit::GetText() const {
  return ToStdString(text());
}

int LineEdit::SetText(const std::string& value) {
  setText(ToQString(value));
  // Counts the bytes of the argument, which can differ from the characters the field keeps.
  return static_cast<int>(value.size());
}

int64_t LineEdit::GetInt64() const {
  std::string value = GetText();
  if (value.empty()) return std::numeric_limits<int64_t>::max();
  value.resize(std::min<size_t>(value.size(), 22));
  // strtoll() stops at the first character that is no digit and clamps what does not fit, so
  // "12ab" gives 12 and twenty nines give INT64_MAX, the same value as an empty field.
  return std::strtoll(value.c_str(), nullptr, 10);
}

void LineEdit::SetInt64(int64_t value) {
  SetText(std::to_string(value));
}

void LineEdit::keyPressEvent(QKeyEvent* event) {
  if (allowed_) {
    const QString typed = event->text();
    // One refused character drops the whole key event, even if it carries others that are allowed.
    for (QChar c : typed) {
      // Control characters (backspace, the clipboard shortcuts) always pass.
      if (c.unicode() >= 32 && !allowed_->contains(c)) {
        QApplication::beep();
        event->accept();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace tk6200::controls
