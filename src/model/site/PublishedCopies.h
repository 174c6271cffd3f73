#pragma once

#include <QString>

// Where a photo's published copies go (its web image and thumbnail copied
// from its internal images into the generated site): in a build, the
// build's writer makes them in turn, after what the build's steps handed it
// before, while the photo's step goes on.
class PublishedCopies {
public:
    virtual ~PublishedCopies() = default;

    // Puts a copy of the file at `source` in place of the target (names
    // below the photo's document folder), the target's folder made first;
    // without a source file (or with no source), the target only goes.
    virtual void copy(const QString& source, const QString& target) = 0;
};
