#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace tk6200::controls {

// Texts of the core are 8-bit strings in the system's encoding; paths are converted the
// way QFile converts file names so that no file name is changed on its way through.
inline QString ToQString(const std::string& text) {
  return QString::fromLocal8Bit(text);
}
inline std::string ToStdString(const QString& text) {
  return text.toLocal8Bit().toStdString();
}
inline QString PathToQString(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
inline std::string PathToStdString(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace tk6200::controls
