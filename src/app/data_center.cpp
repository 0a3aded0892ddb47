#include "app/data_center.h"

DataCenter &DataCenter::instance()
{
    static DataCenter center;
    return center;
}

DataCenter::DataCenter()
    : currentBookId_(1)
{
}
