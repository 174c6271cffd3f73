/*
 * Keeps the given items in a list in their order, each path folded one component at a time when it
 * is added, so checks compare folded names without folding again. An item is ready when no earlier
 * item, started or waiting, stands in its way. takeReady marks it started. finish removes it by
 * number and, for a file that arrived, records its folders as present, which can free later sends.
 */
#include "ItemQueue.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>

namespace {

// Whether one path is the other or a folder above it.
bool onOneLine(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b)
{
    // Compares the shared leading components only: folded ["a","b"] and ["a","b","c"] agree on
    // both, so the shorter lies above the longer; equal paths match too.
    const size_t shorter = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin());
}

// The folder of a file's path.
std::vector<std::string> folderOf(const std::vector<std::string>& path)
{
    // Callers pass only non-empty paths; a file at the top gives the empty folder, the base.
    return std::vector<std::string>(path.begin(), path.end() - 1);
}

} // namespace

// The Turkish letters a server that ignores case takes as "i": the dotless
// "ı" (Windows' upper-casing makes it "I") and the dotted "İ" (which the
// fold makes "i" and a combining dot above).
std::u16string ItemQueue::withoutDottedI(std::u16string folded)
{
    std::u16string plain;
    plain.reserve(folded.size());
    for (const char16_t c : folded) {
        // A combining dot above right after an "i" is dropped, so the folded "İ" ("i" plus U+0307)
        // ends as plain "i".
        if (c == u'\u0307' && !plain.empty() && plain.back() == u'i')
            continue;
        plain.push_back(c == u'\u0131' ? u'i' : c);
    }
    return plain;
}

std::u16string ItemQueue::foldedName(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
    std::u16string text(name.size(), u'\0');
    int32_t length = 0;
    // The bound keeps the int32_t casts in range; UTF-16 never needs more code units than the
    // UTF-8 has bytes, so name.size() is room enough.
    if (U_SUCCESS(status) && name.size() < 0x10000000)
        u_strFromUTF8(text.data(), static_cast<int32_t>(text.size()), &length, name.data(), static_cast<int32_t>(name.size()), &status);
    if (U_SUCCESS(status)) {
        text.resize(static_cast<size_t>(length));
        // A fold may grow the text: the room it needs is asked first.
        const int32_t needed = unorm2_normalize(fold, text.data(), length, nullptr, 0, &status);
        // The sizing call reports U_BUFFER_OVERFLOW_ERROR for a non-empty result, so that status
        // is reset before the real call.
        if (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) {
            status = U_ZERO_ERROR;
            std::u16string folded(static_cast<size_t>(needed), u'\0');
            unorm2_normalize(fold, text.data(), length, folded.data(), needed, &status);
            if (U_SUCCESS(status))
                return withoutDottedI(folded);
        }
    }
    // Reached when the name is no UTF-8: a byte at or above 0x80 is set into U+FF80 to U+FFFF
    // (0xC3 becomes U+FFC3), so distinct bytes stay distinct.
    std::u16string bytes;
    for (const char c : name)
        bytes.push_back(static_cast<char16_t>(std::tolower(static_cast<unsigned char>(c)) | (static_cast<unsigned char>(c) >= 0x80 ? 0xFF00 : 0)));
    return bytes;
}

void ItemQueue::add(std::string verb, std::string argument, std::vector<std::string> path, bool sends)
{
    std::vector<std::u16string> folded;
    for (const std::string& part : path)
        folded.push_back(foldedName(part));
    // Numbers start at 1 and rise by one per add; finish finds an item by it.
    _items.push_back({ ++_added, std::move(verb), std::move(argument), std::move(path), std::move(folded), sends, false });
}

bool ItemQueue::standsInWay(const Item& earlier, const Item& later) const
{
    if (earlier.path.empty() || later.path.empty())
        return false;
    if (onOneLine(earlier.folded, later.folded))
        return true;
    if (!earlier.sends || !later.sends)
        return false;
    // The deepest folder both files go into (the base folder at least):
    // both would make it when it is not there yet.
    const std::vector<std::string> a = folderOf(earlier.path);
    const std::vector<std::string> b = folderOf(later.path);
    // Example: folders ["x"] and ["x","y"] share ["x"], so the later send waits until ["x"] is
    // known; two files at the top share [], known only once a send arrived.
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::vector<std::string> common(a.begin(), differ.first);
    return !_foldersThere.contains(common);
}

std::list<ItemQueue::Item>::const_iterator ItemQueue::firstReady() const
{
    for (auto item = _items.begin(); item != _items.end(); ++item) {
        if (item->started)
            continue;
        // Waiting earlier items count too, so items in each other's way start in the order given.
        const bool free = std::none_of(_items.begin(), item, [&](const Item& earlier) { return standsInWay(earlier, *item); });
        if (free)
            return item;
    }
    return _items.end();
}

std::list<ItemQueue::Item>::iterator ItemQueue::firstReady()
{
    const auto found = static_cast<const ItemQueue&>(*this).firstReady();
    // Erasing the empty range removes nothing and turns the const_iterator into an iterator at the
    // same place.
    return _items.erase(found, found);
}

bool ItemQueue::hasReady() const
{
    return firstReady() != _items.end();
}

std::optional<ItemQueue::Item> ItemQueue::takeReady()
{
    const auto item = firstReady();
    if (item == _items.end())
        return std::nullopt;
    item->started = true;
    // A copy goes out; the item stays in the list and keeps blocking later items until finish.
    return *item;
}

void ItemQueue::finish(unsigned long number, bool arrived)
{
    const auto item = std::find_if(_items.begin(), _items.end(), [&](const Item& each) { return each.number == number; });
    if (item == _items.end())
        return;
    // ["a","b","f"] records ["a","b"], ["a"] and the base [].
    if (arrived && item->sends && !item->path.empty()) {
        std::vector<std::string> folder = folderOf(item->path);
        while (true) {
            _foldersThere.insert(folder);
            if (folder.empty())
                break;
            folder.pop_back();
        }
    }
    _items.erase(item);
}

std::vector<ItemQueue::Item> ItemQueue::takeWaiting()
{
    std::vector<Item> taken;
    // Started items stay, so their finish still finds them.
    for (auto item = _items.begin(); item != _items.end();) {
        if (item->started) {
            ++item;
            continue;
        }
        taken.push_back(*item);
        item = _items.erase(item);
    }
    return taken;
}

size_t ItemQueue::waiting() const
{
    return static_cast<size_t>(std::count_if(_items.begin(), _items.end(), [](const Item& item) { return !item.started; }));
}
