#include "frame_sort_model.h"

namespace orva {

bool FrameSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const bool leftEmpty = !left.data(sortRole()).isValid();
  const bool rightEmpty = !right.data(sortRole()).isValid();
  // A descending sort asks the same question with the sides swapped: an
  // empty cell is the greatest going up and the least going down.
  if (leftEmpty != rightEmpty) return sortOrder() == Qt::AscendingOrder ? rightEmpty : leftEmpty;
  return QSortFilterProxyModel::lessThan(left, right);
}

}  // namespace orva
