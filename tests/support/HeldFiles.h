#pragma once

// What a record of a publication holds as the site's: the files it holds
// with their digests (not those of content unknown, nor those held on proof
// of what a stopped run may have put there).
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QStringList>

inline QStringList heldWithDigests(const XmlD& record)
{
    QStringList paths;
    record.forEachEntry([&](const DigestEntry& entry) {
        if (entry.file && !entry.file->contentUnknown())
            paths.append(entry.path);
    });
    return paths;
}
