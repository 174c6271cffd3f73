#include "publish/ChangeSet.h"

#include "publish/XmlBom.h"
#include "publish/XmlD.h"

bool ChangeSet::isEmpty() const
{
    return !bom || ((!bom->addFiles() || bom->addFiles()->fileCount() == 0) && (!bom->removeFiles() || bom->removeFiles()->fileCount() == 0));
}

namespace {

std::shared_ptr<XmlD> copied(XmlD* tree)
{
    return tree ? std::dynamic_pointer_cast<XmlD>(tree->copyWithZone()) : nullptr;
}

} // namespace

ChangeSet ChangeSet::kept() const
{
    ChangeSet own = *this;
    if (made || !bom)
        return own;
    own.made = XmlBom::create();
    own.made->setRootSource(bom->rootSource());
    own.made->setRootDest(bom->rootDest());
    own.made->setAddFiles(copied(bom->addFiles()));
    own.made->setRemoveFiles(copied(bom->removeFiles()));
    own.bom = own.made.get();
    return own;
}

ChangeSet ChangeSet::unconfirmed() const
{
    ChangeSet everything;
    everything.made = XmlBom::createWithSourceDest(current.get(), nullptr);
    everything.made->setRootSource(bom ? bom->rootSource() : QString());
    everything.bom = everything.made.get();
    everything.current = current;
    return everything;
}

bool ChangeSet::confirm(const PublicationMark::Reading& reading, const QString& destination, QString* why)
{
    if (PublicationMark::confirms(lastMark, reading))
        return true;
    // A destination never published to from this site has no record to confirm.
    if (why && lastPublished)
        *why = PublicationMark::unconfirmedLine(destination, lastMark, reading);
    *this = unconfirmed();
    return false;
}
