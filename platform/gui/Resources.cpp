/*
 * Reads a Qt resource whole; a failed open gives an empty vector, so an empty resource looks like
 * a missing one.
 */
#include "platform/gui/Resources.h"

#include <QFile>
#include <QString>

std::vector<BYTE> LoadResData(int id, const char* lpType)
{
    QFile file(QStringLiteral(":/%1/%2").arg(QString::fromLatin1(lpType)).arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}
