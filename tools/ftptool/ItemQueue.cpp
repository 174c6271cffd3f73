#include "ItemQueue.h"

#include <algorithm>

namespace {

// Whether one path is the other or a folder above it.
bool onOneLine(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const size_t shorter = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin());
}

// The folder of a file's path.
std::vector<std::string> folderOf(const std::vector<std::string>& path)
{
    return std::vector<std::string>(path.begin(), path.end() - 1);
}

} // namespace

void ItemQueue::add(std::string verb, std::string argument, std::vector<std::string> path, bool sends)
{
    _items.push_back({ ++_added, std::move(verb), std::move(argument), std::move(path), sends, false });
}

bool ItemQueue::standsInWay(const Item& earlier, const Item& later) const
{
    if (earlier.path.empty() || later.path.empty())
        return false;
    if (onOneLine(earlier.path, later.path))
        return true;
    if (!earlier.sends || !later.sends)
        return false;
    // The deepest folder both files go into (the base folder at least):
    // both would make it when it is not there yet.
    const std::vector<std::string> a = folderOf(earlier.path);
    const std::vector<std::string> b = folderOf(later.path);
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::vector<std::string> common(a.begin(), differ.first);
    return !_foldersThere.contains(common);
}

std::list<ItemQueue::Item>::const_iterator ItemQueue::firstReady() const
{
    for (auto item = _items.begin(); item != _items.end(); ++item) {
        if (item->started)
            continue;
        const bool free = std::none_of(_items.begin(), item, [&](const Item& earlier) { return standsInWay(earlier, *item); });
        if (free)
            return item;
    }
    return _items.end();
}

std::list<ItemQueue::Item>::iterator ItemQueue::firstReady()
{
    const auto found = static_cast<const ItemQueue&>(*this).firstReady();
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
    return *item;
}

void ItemQueue::finish(unsigned long number, bool arrived)
{
    const auto item = std::find_if(_items.begin(), _items.end(), [&](const Item& each) { return each.number == number; });
    if (item == _items.end())
        return;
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

size_t ItemQueue::waiting() const
{
    return static_cast<size_t>(std::count_if(_items.begin(), _items.end(), [](const Item& item) { return !item.started; }));
}
