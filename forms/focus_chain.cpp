/*
 * Works out the Tab order by walking the tree of controls from the window down. At each level the
 * controls without a tab order are dropped and the rest sorted, and a control's own children
 * follow directly after it.
 */
#include "focus_chain.h"

#include <algorithm>

namespace forms {

namespace {

void AppendInTabOrder(const Form& form, const char* parent, std::vector<const Control*>& chain) {
  std::vector<const Control*> children = form.ChildrenOf(parent);
  children.erase(std::remove_if(children.begin(), children.end(),
                                [](const Control* c) { return c->focus.tabOrder == kNoTabOrder; }),
                 children.end());
  // Stable, so controls with equal tab orders keep their order in the form's table.
  std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
    return a->focus.tabOrder < b->focus.tabOrder;
  });
  for (const Control* child : children) {
    if (child->focus.takesFocus) chain.push_back(child);
    // Done even when the child takes no focus, as a group box can hold controls that do.
    AppendInTabOrder(form, child->name, chain);
  }
}

}  // namespace

std::vector<const Control*> FocusChain(const Form& form) {
  std::vector<const Control*> chain;
  AppendInTabOrder(form, nullptr, chain);
  return chain;
}

}  // namespace forms
