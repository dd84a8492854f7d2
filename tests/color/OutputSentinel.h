/*
 * Fills a list with two small 8-bit mats of known values and keeps a deep copy and the original
 * data pointer of each. A test hands List() to a call that ought to refuse, then asks Untouched()
 * whether the entries, buffers and pixels all survived.
 */
#pragma once
// A caller's output list with known contents, to prove that a refused call left it alone.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <vector>

class OutputSentinel {
public:
    OutputSentinel() {
        m_list.emplace_back(1, 1, CV_8UC1, cv::Scalar(7));
        m_list.emplace_back(3, 2, CV_8UC1, cv::Scalar(9));
        for (const cv::Mat& mat : m_list) {
            m_copies.push_back(mat.clone());
            // The saved data pointers catch a call that reallocates an entry even if it writes
            // back identical pixels.
            m_original.push_back(mat.data);
        }
    }

    std::vector<cv::Mat>& List() { return m_list; }

    // Same entries, same buffers, same pixels.
    testing::AssertionResult Untouched() const {
        if (m_list.size() != m_copies.size())
            return testing::AssertionFailure() << "the list now holds " << m_list.size();
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            const cv::Mat& now = m_list[i];
            if (now.data != m_original[i] || now.size() != m_copies[i].size() ||
                now.type() != m_copies[i].type() || cv::countNonZero(now != m_copies[i]) != 0)
                return testing::AssertionFailure() << "entry " << i << " was changed";
        }
        return testing::AssertionSuccess();
    }

private:
    std::vector<cv::Mat> m_list;
    std::vector<cv::Mat> m_copies;
    std::vector<const uchar*> m_original;
};
