#pragma once
// script_http_operations: the scripts' HTTP requests and the delivery of their replies.
// c_script_operators_http.cpp implements it. The numbers are the operations' places in
// script_operation_order.

#include "engine/core/vx_string.h"

#include <cstdint>

class script_http_operations
{
public:
    // 59-60.
    virtual void http_get(std::int32_t port, const vx_string& request) = 0;
    virtual void dispatch_http_reply(const vx_string& callback_name, const vx_string& reply,
                                     std::int32_t port, const vx_string& request) = 0;

protected:
    script_http_operations() = default;
    script_http_operations(const script_http_operations&) = default;
    script_http_operations& operator=(const script_http_operations&) = default;
    // Nothing deletes through the interface.
    ~script_http_operations() = default;
};
