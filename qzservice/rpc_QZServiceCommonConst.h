// Names under which the trading server's services are addressed, the tags of the
// risk-control scopes and a few constants of the user and department model.
#pragma once

#include <string>

namespace qzservice {

// Service names (the method of a request).
inline const std::string QZSERVICE_CMD_FUTURE_LOGIN = "qz_login";
inline const std::string QZSERVICE_CMD_FUTURE_LOGOUT = "qz_logout";
inline const std::string QZSERVICE_CMD_FUTURE_TRADE = "future_trade";
inline const std::string QZSERVICE_CMD_FUTURE_QUOTE = "future_quote";
inline const std::string QZSERVICE_CMD_STOCK_TRADE = "stock_trade";
inline const std::string QZSERVICE_CMD_STOCK_QUOTE = "stock_quote";
inline const std::string QZSERVICE_CMD_PROXY_MANAGER = "proxy";
inline const std::string QZSERVICE_CMD_WEBSERVICE = "webservice";
inline const std::string QZSERVICE_CMD_MANAGERSERVICE = "managerservice";
inline const std::string QZSERVICE_CMD_TRADINGMONITOR = "tradingmonitor";
inline const std::string QZSERVICE_CMD_RISKCONTROL = "riskcontrol";
inline const std::string QZSERVICE_CMD_INDEX = "indexservice";
inline const std::string QZSERVICE_CMD_BROKER = "brokerservice";

// Risk-control scope tags: plain, polling and test tag per scope; the scope GB is
// written "gd" in its values.
inline const std::string KV_RC_TAG_ACC = "rc_acc";
inline const std::string KV_RC_TAG_ACC_POLLING = "rc_acc_polling";
inline const std::string KV_RC_TAG_ACC_TEST = "rc_acc_test";
inline const std::string KV_RC_TAG_PD = "rc_pd";
inline const std::string KV_RC_TAG_PD_POLLING = "rc_pd_polling";
inline const std::string KV_RC_TAG_PD_TEST = "rc_pd_test";
inline const std::string KV_RC_TAG_GB = "rc_gd";
inline const std::string KV_RC_TAG_GB_POLLING = "rc_gd_polling";
inline const std::string KV_RC_TAG_GB_TEST = "rc_gd_test";
inline const std::string KV_RC_TAG_GRP = "rc_grp";
inline const std::string KV_RC_TAG_GRP_POLLING = "rc_grp_polling";
inline const std::string KV_RC_TAG_GRP_TEST = "rc_grp_test";
inline const std::string KV_RC_TAG_PRDGRP = "rc_prdgrp";
inline const std::string KV_RC_TAG_PRDGRP_POLLING = "rc_prdgrp_polling";
inline const std::string KV_RC_TAG_PRDGRP_TEST = "rc_prdgrp_test";
inline const std::string KV_RC_TAG_PDU = "rc_pdu";
inline const std::string KV_RC_TAG_PDU_POLLING = "rc_pdu_polling";
inline const std::string KV_RC_TAG_PDU_TEST = "rc_pdu_test";
inline const std::string KV_RC_TAG_DP = "rc_dp";
inline const std::string KV_RC_TAG_DP_POLLING = "rc_dp_polling";
inline const std::string KV_RC_TAG_DP_TEST = "rc_dp_test";

// User and department model.
inline const std::string SUPER_ACCOUNT = "";
inline const std::string ORDER_LOCAL_INFO_SPLITTER = "|";
inline const int ROOT_DEPARTMENT = 2147483647;
inline const int INSTITUTION_USER_DEPARTMENT = 2147483647;
inline const int MASTER_INSTITUTION_ID = 2147483647;

}  // namespace qzservice
