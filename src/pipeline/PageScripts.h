#pragma once

#include "pipeline/PageScript.h"
#include "templates/XmlStyleSheet.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class XmlProcessor;
class XmlSite;

// The scripts of one style sheet and of one page, as the generator steps of
// a site build write them and queue them on the site's document.
namespace lq {

// Writes the style-sheet script of the template and queues it to run next;
// nothing when the template no longer exists.
void createCSSProcessor(XmlSite& site, const QString& sheetUUID);
// The text of the HTML script of the page (see PageScript), written now.
// Changes of the site made while writing it are not counted.
PageScript writeHTMLScript(XmlSite& site, const QString& pageUUID, const QString& sheetUUID);
// Works out, wherever the script was written, what each page file's step
// will take in of its text (XmlTextFormat::contentAsRead) and the digest of
// the bytes it writes, so that the thread that queues and runs the script
// does not go through the page's text again.
void readPageFilesAhead(PageScript& page);
// Queues the script to run next on the site's document (nothing for an
// empty one), so that each page is written and released before the next is
// made; each page file's step notes what it made its file from in the note
// at its place in `notes`, when there is one.
void queueHTMLScript(XmlSite& site, const PageScript& page, const PageFileNotes& notes = {});
// The processor of a script whose page files were kept out of its text
// (XmlStyleSheet::genHTMLForPageViewPageFiles): the same steps as reading the
// script with the page files' steps written where they stand, those steps
// made directly from their attribute text and the file's text.
// With `readAhead`, each file's text is what readPageFilesAhead left of it,
// and the digest at its place in `contentDigests` that of its bytes.
// A file with a digest at its place in `madeFrom` takes over the file the
// last build made from it instead; each file's step notes what it made its
// file from in the note at its place in `notes`, when there is one.
std::shared_ptr<XmlProcessor> processorWithPageFiles(const QString& script, const std::vector<XmlStyleSheet::PageFile>& files,
    bool readAhead = false, const std::vector<QByteArray>& contentDigests = {}, const std::vector<QByteArray>& madeFrom = {},
    const PageFileNotes& notes = {});

} // namespace lq
