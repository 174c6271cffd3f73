// The transfer tool's readers of an SFTP server's packets: frames read as
// their bytes come (in pieces of any size), and the fields of the replies
// it takes apart (ids, statuses, names, the version and its extensions,
// a file's attributes).
#include "FuzzSupport.h"

#include "ftptool/ReadInPieces.h"
#include "ftptool/SftpPacket.h"
#include "ftptool/SftpReplies.h"

#include <string>
#include <vector>

namespace {

QString shown(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

} // namespace

void fuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    using Frames = ftptool::SftpFrames;
    bool failedWhole = false;
    const std::vector<ftptool::SftpFrame> whole = ftptool::readInPieces<Frames, ftptool::SftpFrame>(bytes, bytes.size() + 1, &failedWhole);
    bool failedInPieces = false;
    const std::vector<ftptool::SftpFrame> pieces = ftptool::readInPieces<Frames, ftptool::SftpFrame>(bytes, 1 + data[0] % 29, &failedInPieces);
    if (whole.size() != pieces.size() || failedWhole != failedInPieces)
        fuzz::fail("the frames read depend on how the bytes came", shown(bytes));
    // The frames are the bytes they came in, from the start, one after another.
    std::string again;
    for (size_t i = 0; i < whole.size(); ++i) {
        const ftptool::SftpFrame& frame = whole[i];
        if (frame.type != pieces[i].type || frame.fields != pieces[i].fields)
            fuzz::fail("the frames read depend on how the bytes came", shown(bytes));
        again += ftptool::SftpPacket().number(static_cast<uint32_t>(frame.fields.size() + 1)).bytes() + std::string(1, static_cast<char>(frame.type)) + frame.fields;
        if (frame.fields.size() + 1 > ftptool::SftpFrames::LongestPacket)
            fuzz::fail("a frame longer than the bound", shown(bytes));
    }
    if (bytes.compare(0, again.size(), again) != 0)
        fuzz::fail("the frames read are not the bytes they came in", shown(bytes), shown(again));

    for (const ftptool::SftpFrame& frame : whole) {
        // A version read whole is its fields, written again.
        ftptool::SftpVersion version;
        if (ftptool::readVersion(frame.fields, &version)) {
            ftptool::SftpPacket written;
            written.number(version.version);
            for (const auto& [name, value] : version.extensions)
                written.text(name).text(value);
            if (written.bytes() != frame.fields)
                fuzz::fail("a version read whole is not its fields", shown(frame.fields), shown(written.bytes()));
        }
        uint32_t id = 0;
        std::string body;
        if (!ftptool::readReplyId(frame.fields, &id, &body))
            continue;
        uint32_t code = 0;
        std::string message;
        ftptool::readStatus(body, &code, &message);
        std::vector<std::string> names;
        if (ftptool::readNames(body, &names) && names.size() * 12 > body.size())
            fuzz::fail("more names read than the reply can hold", shown(body));
        ftptool::SftpReader reader(body);
        reader.attributes();
        if (reader.failed() && !reader.atEnd())
            fuzz::fail("a reading that failed did not stop at the end", shown(body));
    }
}
