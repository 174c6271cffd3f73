/*
 * Reads a reply body in pieces. A 2xx body is kept up to protocol::MostBodyBytes, while other
 * replies are only counted up to MostOtherBodyBytes. Once a bound is passed, the reason is stored
 * in _cut and every later piece is refused.
 */
#include "curl/MarkReply.h"

#include "publish/WebDAVToolProtocol.h"

#include <algorithm>

namespace curltool {

namespace protocol = lq::webdavtool;

bool MarkReply::take(long code, std::string_view piece)
{
    // After a cut, nothing more is taken.
    if (!_cut.empty())
        return false;
    if (code >= 200 && code < 300) {
        constexpr size_t most = protocol::MostBodyBytes;
        // At most MostBodyBytes + 1 bytes are ever kept: the one byte past the bound is enough to
        // tell the reply is too long.
        _bytes.append(piece.data(), std::min(piece.size(), most + 1 - std::min(_bytes.size(), most + 1)));
        if (_bytes.size() > most) {
            _cut = "the reply is longer than " + std::to_string(most) + " bytes, so it was not read further";
            return false;
        }
    } else if ((_otherBytes += piece.size()) > static_cast<size_t>(protocol::MostOtherBodyBytes)) {
        _cut = "the reply's body is longer than " + std::to_string(protocol::MostOtherBodyBytes) + " bytes, so it was not read further";
        return false;
    }
    return true;
}

} // namespace curltool
