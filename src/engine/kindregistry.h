// TKindRegistry: a table from the concrete class of an object (an effect, a writer) to what a front end keeps
// for that class: its dialog in the editor, its options on the command line.
//
// Lookup is by the object's exact dynamic type. A class derived from a registered class is a kind of its own
// and needs its own entry, so a new effect or writer that nobody registered is found missing (and its test
// fails) instead of being handled silently as its base. Header-only and free of toolkit types, so that every
// front end can keep one. Entries are added before use; lookups on a registry nobody changes any more may
// come from any thread.
#pragma once

#include <concepts>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace sonvale {

template <class Base, class Entry>
class TKindRegistry {
 public:
  // Adds the entry for objects whose dynamic type is exactly Kind; replaces an earlier one.
  template <class Kind>
  requires std::derived_from<Kind, Base>
  void Add(Entry entry) { entries_.insert_or_assign(std::type_index(typeid(Kind)), std::move(entry)); }

  // The entry of the object's dynamic type, or nullptr when that class has none. The registry owns it.
  const Entry* Find(const Base& object) const { return Find(std::type_index(typeid(object))); }
  template <class Kind>
  const Entry* Find() const {
    return Find(std::type_index(typeid(Kind)));
  }
  const Entry* Find(std::type_index kind) const {
    const auto found = entries_.find(kind);
    return found == entries_.end() ? nullptr : &found->second;
  }

  size_t Size() const { return entries_.size(); }

 private:
  std::unordered_map<std::type_index, Entry> entries_;
};

// `object` as the Kind a handler was registered for. Throws std::logic_error when its dynamic type is another
// class: a handler was handed an object its registry would not have found it for.
template <class Kind, class Base>
requires std::derived_from<Kind, Base> Kind& AsKind(Base& object) {
  if (typeid(object) != typeid(Kind)) {
    throw std::logic_error(std::string("a handler of ") + typeid(Kind).name() + " was given a " +
                           typeid(object).name());
  }
  return static_cast<Kind&>(object);
}

}  // namespace sonvale
