#include "ArrivalProof.h"

#include "publish/FtpToolProtocol.h"

namespace ftptool {

namespace protocol = lq::ftptool;

std::string ArrivalProof::temporaryRefusal() const
{
    if (!_temporary.known || (_temporary.exists && (_temporary.size < 0 || _temporary.size == _size)))
        return std::string();
    if (!_temporary.exists)
        return std::string(protocol::HeldNone);
    return std::string(protocol::HeldTemporary) + std::to_string(_temporary.size) + std::string(protocol::HeldBytes);
}

bool ArrivalProof::timeTells() const
{
    if (!_temporary.exists || _temporary.time.empty() || !_old.known)
        return false;
    return !_old.exists || (!_old.time.empty() && _old.time != _temporary.time);
}

ArrivalProof::Verdict ArrivalProof::afterRename(const HeldFile& named) const
{
    if (!named.known || !named.exists)
        return Verdict::Untold;
    // The upload still under its temporary name, or the name holding
    // other bytes than the upload's; or, as a rename keeps the upload's
    // time, a file of another time.
    if (named.temporaryKept || named.digestDiffers || (timeTells() && !named.time.empty() && named.time != _temporary.time))
        return Verdict::NotRenamed;
    if (named.size >= 0 && named.size != _size)
        return Verdict::OtherSize;
    // A file the name may have held before the run is told from the upload
    // only by the upload's leaving its temporary name.
    if (_newName && _mayHaveBeenHeld && !named.temporaryGone)
        return Verdict::Unproven;
    return Verdict::Arrived;
}

} // namespace ftptool
