// Names under which the trading server's services are addressed, the tags of the
// risk-control scopes, the broker types of global risk control and a few constants of
// the user and department model.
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

// Broker types of global risk control, as texts (no type is "10").
inline const std::string KV_BROKER_TYPE_GLOBALRISK_INVALID = "0";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_FUTURE = "1";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_STOCK = "2";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_GLOBAL = "3";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_NEW3BOARD = "4";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_FUTUREOPTION = "5";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_STOCKOPTION = "6";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_HGT = "7";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_GOLD = "8";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_OUTTERFUTURE = "9";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_IB_STOCK_FUTURE = "12";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_SGT = "11";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_INTER_BANK = "13";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_OTC = "14";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_BANK = "15";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_BOND_TENDER = "16";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_OFF_IPO = "17";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_PARAMS_CONFIG = "18";
inline const std::string KV_BROKER_TYPE_GLOBALRISK_FICC_PARAMS_CONFIG = "19";

// User and department model.
inline const std::string SUPER_ACCOUNT = "";
inline const std::string ORDER_LOCAL_INFO_SPLITTER = "|";
inline const int ROOT_DEPARTMENT = 2147483647;
inline const int INSTITUTION_USER_DEPARTMENT = 2147483647;
inline const int MASTER_INSTITUTION_ID = 2147483647;

}  // namespace qzservice
