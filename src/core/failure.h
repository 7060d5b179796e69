#pragma once

#include <QString>
#include <exception>

namespace core {

// A failing toolkit operation. It stops the running handler at that step; what the
// handler did before stays done. The message is Italian and is shown to the user.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace core
