#pragma once

class BuildLedger;
class XmlSite;

// The script of a whole site build: one generator step per style sheet and
// per page (XmlCSSProcessor, XmlHTMLProcessor), each of which, when run,
// writes the script of its style sheet or page (lq::createCSSProcessor,
// lq::writeHTMLScript) and queues it on the site's document.
namespace lq {

// Queues on the site's document the script of generator steps of a whole
// build: one style-sheet step per template in use (theme order), one HTML
// step per album or group page that is no external link (page-list order),
// then the feed step. Nothing without a document. In a build (`ledger`),
// only the pages whose script cannot be reused are written ahead on other
// cores.
void createProcessor(XmlSite& site, BuildLedger* ledger = nullptr);

} // namespace lq
