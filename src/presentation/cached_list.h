#pragma once
// Lists of views kept in step with lists of data by key: each update keeps the views whose data
// is still there (in place), makes views for new data (appended) and deletes the rest. Whether a
// view belongs to a datum is the subclass's IsCreatedFrom. An update with unchanged data
// allocates nothing once the list has been through one.
#include <algorithm>
#include <span>
#include <vector>

#include "platform/log.h"

namespace vh::presentation {

// The four item operations, for a list that forwards them (CachedAggregatedList).
template <typename T, typename U>
class ICachedList {
  public:
    virtual ~ICachedList() = default;
    virtual T CreateItem(const U& info) = 0;
    virtual void UpdateItem(T& item, const U& info) = 0;
    virtual void DeleteItem(T& item) = 0;
    virtual bool IsCreatedFrom(const T& item, const U& info) = 0;
};

template <typename T, typename U>
class CachedList {
  public:
    virtual ~CachedList() = default;

    virtual void UpdateData(std::span<const U> data) {
        const size_t before = items.size();
        leftovers_.clear();
        for (size_t i = 0; i < before; ++i) leftovers_.push_back(i);
        for (const U& info : data) {
            auto found = std::find_if(leftovers_.begin(), leftovers_.end(),
                                      [&](size_t i) { return IsCreatedFrom(items[i], info); });
            if (found != leftovers_.end()) {
                const size_t kept = *found;
                leftovers_.erase(found);
                UpdateItem(items[kept], info);
            } else {
                items.push_back(CreateItem(info));
            }
        }
        if (leftovers_.empty()) return;
        // Take the leftovers out (indices still rising; the rest keep their order), then delete
        // them in their order.
        gone_.clear();
        size_t write = 0, next = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (next < leftovers_.size() && leftovers_[next] == i) {
                gone_.push_back(std::move(items[i]));
                ++next;
            } else {
                if (write != i) items[write] = std::move(items[i]);
                ++write;
            }
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(write), items.end());
        for (T& item : gone_) DeleteItem(item);
        gone_.clear();
    }
    void UpdateData(const std::vector<U>& data) { UpdateData(std::span<const U>(data)); }

    // Deletes every item, last first, and empties the list for good.
    virtual void Deinit() {
        for (auto it = items.rbegin(); it != items.rend(); ++it) DeleteItem(*it);
        items.clear();
        items.shrink_to_fit();
        leftovers_ = {};
        gone_ = {};
    }

    std::vector<T> items;  // the live views, in data order for those made in one update

  protected:
    virtual void DeleteItem(T& item) = 0;
    virtual void UpdateItem(T& item, const U& info) = 0;
    virtual T CreateItem(const U& info) = 0;
    virtual bool IsCreatedFrom(const T& item, const U& info) = 0;

  private:
    std::vector<size_t> leftovers_;  // indices into items, kept between updates for their room
    std::vector<T> gone_;
};

// A cached list whose item operations belong to another object (a view that owns the list).
template <typename T, typename U>
class CachedAggregatedList : public CachedList<T, U> {
  public:
    explicit CachedAggregatedList(ICachedList<T, U>* list) : _list(list) {}

    void UpdateData(std::span<const U> data) override {
        if (!_list) {
            Log::error("cached list used after deinit");
            return;
        }
        CachedList<T, U>::UpdateData(data);
    }
    using CachedList<T, U>::UpdateData;

    void Deinit() override {
        if (_list) CachedList<T, U>::Deinit();
        _list = nullptr;
    }

    std::vector<T>& Items() { return this->items; }

  protected:
    void DeleteItem(T& item) override { _list->DeleteItem(item); }
    void UpdateItem(T& item, const U& info) override { _list->UpdateItem(item, info); }
    T CreateItem(const U& info) override { return _list->CreateItem(info); }
    bool IsCreatedFrom(const T& item, const U& info) override { return _list->IsCreatedFrom(item, info); }

  private:
    ICachedList<T, U>* _list;
};

}  // namespace vh::presentation
