/*
 * Creates plain cells, autoreleased, with no index until shown.
 */
#include "engine/ui/TableViewCell.h"

#include "engine/core/Create.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return createAutoreleased<TableViewCell>();
}

}  // namespace engine
