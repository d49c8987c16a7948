#include "long_directory.h"

std::u16string DirectoryOf(std::size_t length)
{
    std::u16string directory = u"C:\\";
    while (directory.size() < length)
        directory += directory.size() % 10 == 9 ? u'\\' : u'd';
    if (directory.back() == u'\\')
        directory.back() = u'e';
    return directory;
}
