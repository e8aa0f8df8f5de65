#pragma once

#include "SoapTypes.h"
#include "TSoapValue.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Base of every bound data class. A data object owns what its object members and
// its arrays of objects hold; the run-time enumerates its members through ClassInfo().
class TRemotable {
public:
    TRemotable() = default;
    TRemotable(const TRemotable &) = delete;
    TRemotable &operator=(const TRemotable &) = delete;
    virtual ~TRemotable() = default;

    virtual const TRemotableClassInfo &ClassInfo() const = 0;
};

// Base of every bound array type: the run-time reads items without knowing their type.
class TDynArrayBase {
public:
    virtual ~TDynArrayBase() = default;
    virtual const TArrayTypeInfo &ArrayInfo() const = 0;
    virtual int Count() const = 0;
    virtual TSoapValue Item(int index) const = 0;
};

// Array of data objects: owns its elements. FreeAll frees each element, clears its
// slot and then empties the array, the order a data object's destructor relies on.
template <class T>
class TObjectArray : public TDynArrayBase {
public:
    int Count() const override { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T *operator[](int index) const { return items_.at(std::size_t(index)).get(); }
    void Append(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    void Resize(int count) { items_.resize(std::size_t(count)); }
    void Set(int index, std::unique_ptr<T> item) { items_.at(std::size_t(index)) = std::move(item); }
    void FreeAll()
    {
        for (auto &slot : items_)
            slot.reset();
        items_.clear();
    }

protected:
    TObjectArray() = default;
    TObjectArray(TObjectArray &&) noexcept = default;
    TObjectArray &operator=(TObjectArray &&) noexcept = default;
    const T *rawAt(int index) const { return items_.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// Array of scalars or enumeration values, held by value.
template <class T>
class TValueArray : public TDynArrayBase {
public:
    TValueArray() = default;
    TValueArray(std::initializer_list<T> items) : items_(items) {}
    int Count() const override { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const T &operator[](int index) const { return items_.at(std::size_t(index)); }
    void Append(T item) { items_.push_back(std::move(item)); }
    void Set(int index, T item) { items_.at(std::size_t(index)) = std::move(item); }
    void Clear() { items_.clear(); }

private:
    std::vector<T> items_;
};
