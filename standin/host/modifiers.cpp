/*
 * Lists modifiers over an object and passes the question for the base object down to it, so that a
 * stack upon a stack reaches the lowest object.
 */
#include "standin/host/modifiers.h"

namespace standin {

ModifierStack::ModifierStack(Object& below, std::vector<Modifier*> modifiers)
    : below(below), modifiers(std::move(modifiers)) {}

Object* ModifierStack::baseObject() {
    return below.baseObject();
}

int ModifierStack::modifierCount() const {
    return static_cast<int>(modifiers.size());
}

Modifier* ModifierStack::modifier(int index) const {
    // An index outside the list throws.
    return modifiers.at(index);
}

Object* ModifierStack::objectReference() const {
    return &below;
}

} // namespace standin
