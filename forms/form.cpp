/*
 * Searches a form's controls by name and by parent, in table order. The pointers returned lead
 * into the form's own vector, so they hold only while the form lives and its controls are not
 * added to or removed.
 */
#include "form.h"

#include <cstring>

namespace forms {

const Control* Form::Find(const std::string& controlName) const {
  for (const Control& control : controls) {
    if (controlName == control.name) return &control;
  }
  return nullptr;
}

std::vector<const Control*> Form::ChildrenOf(const char* parentName) const {
  std::vector<const Control*> children;
  for (const Control& control : controls) {
    // Names are compared by their text, since equal literals need not share an address.
    const bool sameParent =
        parentName == nullptr
            ? control.parent == nullptr
            : control.parent != nullptr && std::strcmp(control.parent, parentName) == 0;
    if (sameParent) children.push_back(&control);
  }
  return children;
}

}  // namespace forms
