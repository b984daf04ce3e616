#include "grid/channel_proxy.h"

#include "grid/cell_strides.h"

template <typename T>
GridChannelProxy<T>& GridChannelProxy<T>::operator=(const GridChannelProxy& other) {
    // Holders of one record keep their own copies of its range. An empty handle takes the other's, which
    // may be the range that a file stored for a channel that is still to be decoded.
    if (this == &other || (data && data == other.data)) return *this;
    release();
    data = other.data;
    present = other.present;
    min = other.min;
    max = other.max;
    if (data) ++data->refCount;
    return *this;
}

template <typename T>
bool GridChannelProxy<T>::newData() {
    data = new GridChannelData<T>;
    return data != nullptr;
}

template <typename T>
bool GridChannelProxy<T>::allocate(const Vec3i& res) {
    const Vec3i size = res; // `res` may lie in the record that is about to go.
    release();
    if (!newData()) return false;
    data->refCount = 1;
    data->res = size;
    present = isCountable(size) && data->cells.setExactSize(size.cellCount());
    return present;
}

template <typename T>
void GridChannelProxy<T>::release() {
    if (data && --data->refCount == 0) {
        data->freeCells();
        delete data;
    }
    data = nullptr;
    present = false;
    unsetRange();
}

template <typename T>
void GridChannelProxy<T>::unsetRange() {
    min = unsetMin<T>;
    max = unsetMax<T>;
    if (!data) return;
    data->min = min;
    data->max = max;
}

template struct GridChannelProxy<float>;
template struct GridChannelProxy<Color>;
