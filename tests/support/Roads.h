#pragma once

// The roads a publication takes to its destination, as the tests name
// their cases: "<Case>/Folder", "/WebDAV", "/FTP", "/SFTP".
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// The roads a publication takes to its destination.
enum class Road { Folder, WebDAV, FTP, SFTP };

inline std::string roadName(Road road)
{
    switch (road) {
    case Road::Folder: return "Folder";
    case Road::WebDAV: return "WebDAV";
    case Road::FTP: return "FTP";
    case Road::SFTP: return "SFTP";
    }
    return "";
}

inline void PrintTo(Road road, std::ostream* out)
{
    *out << roadName(road);
}

inline std::string roadParameterName(const ::testing::TestParamInfo<Road>& info)
{
    return roadName(info.param);
}

// Runs the suite's cases on every road, each named "<Case>/<Road>".
#define LQ_ON_EVERY_ROAD(Suite) \
    INSTANTIATE_TEST_SUITE_P(Roads, Suite, ::testing::Values(Road::Folder, Road::WebDAV, Road::FTP, Road::SFTP), roadParameterName)
// Runs the cases of one road's own protocol on that road.
#define LQ_ON_ROAD(Suite, road) INSTANTIATE_TEST_SUITE_P(Roads, Suite, ::testing::Values(road), roadParameterName)
