#pragma once

#include "templates/XmlStyleSheet.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace lq {

// The HTML script of one page (its page file and its slideshow page), with
// the page files' steps kept out of its text (processorWithPageFiles); an
// empty script when the page or the template is gone.
struct PageScript {
    QString script;
    std::vector<XmlStyleSheet::PageFile> files;
    // Whether each file's text is already what its step takes in
    // (readPageFilesAhead): then a null text is a step that takes in nothing.
    bool filesReadAhead = false;
    // Once read ahead: the digest of the bytes each file's step writes
    // (XmlCreate::contentDigest), worked out with them.
    std::vector<QByteArray> fileDigests;
    // Of a script an earlier build wrote (BuildLedger): the digest each page
    // file was made from (BuildOutputs). Each file's step takes over the
    // file the last build made from it, and the files' texts are null.
    std::vector<QByteArray> filesMadeFrom;
    // A horizontal menu of the page's template as each view of the page
    // laid it out: its place in the theme (ElementPlaces), the width it holds
    // (in the document: see BuildLedger::noteWritten) and the width it took.
    // A page lays its menus out before it reads their width, so it depends
    // on the width held only as far as the width taken.
    struct MenuWidth {
        QString menu;
        int stored = 0;
        int laidOut = 0;
        bool operator==(const MenuWidth&) const = default;
    };
    std::vector<MenuWidth> menuWidths;
};

// Where each page file's step of a queued script notes the digest its file
// was made from, once it has written it or taken it over in a build.
using PageFileNotes = std::vector<std::shared_ptr<QByteArray>>;

} // namespace lq
