// Texts cross between the program (bytes, as read from media and typed by the user)
// and Qt (Unicode): valid UTF-8 is taken as such, anything else as Latin-1.
#pragma once

#include <QString>

#include <string>

namespace retrodisk::gui {

inline QString to_qt(const std::string& bytes) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (text.contains(QChar::ReplacementCharacter) && bytes.find("\xEF\xBF\xBD") == std::string::npos)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return text;
}

inline std::string from_qt(const QString& text) { return text.toStdString(); }

}  // namespace retrodisk::gui
