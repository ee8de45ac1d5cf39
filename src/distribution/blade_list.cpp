/*
 * Frees the chain, reading each next before deleting its node.
 */
#include "distribution/blade_list.h"

void BladeList::release() {
  BladeSpot *node = head_;
  head_ = nullptr;
  while (node) {
    BladeSpot *next = node->next;
    delete node;
    node = next;
  }
}
