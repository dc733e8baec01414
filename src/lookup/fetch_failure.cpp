// SPDX-License-Identifier: MIT
#include "lookup/fetch_failure.h"

namespace ostrel {

QString fetch_failure_reason(FetchResult::Failure failure)
{
    using Failure = FetchResult::Failure;
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::HostNotFound:
        return QStringLiteral("无法解析网站的域名");
    case Failure::Refused:
        return QStringLiteral("网站拒绝连接");
    case Failure::ConnectionLost:
        return QStringLiteral("网站中途断开了连接");
    case Failure::Certificate:
        return QStringLiteral("网站的证书未通过验证");
    case Failure::Network:
        return QStringLiteral("网络不可用");
    case Failure::Proxy:
        return QStringLiteral("代理服务器出错");
    case Failure::Deadline:
        return QStringLiteral("网站在限定时间内没有答完");
    case Failure::BodyCap:
        return QStringLiteral("网页超过了大小上限");
    case Failure::Redirects:
        return QStringLiteral("网站的重定向过多或转到了不安全的地址");
    case Failure::Other:
        break;
    }
    return QStringLiteral("网站的应答无法读取");
}

bool is_site_unreachable(FetchResult::Failure failure)
{
    using Failure = FetchResult::Failure;
    switch (failure) {
    case Failure::HostNotFound:
    case Failure::Refused:
    case Failure::ConnectionLost:
    case Failure::Certificate:
    case Failure::Network:
    case Failure::Proxy:
    case Failure::Deadline:
        return true;
    default:
        return false;
    }
}

} // namespace ostrel
