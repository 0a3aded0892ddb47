/*
 * Supplies bill type icons from two sources, a fixed table compiled in and a downloaded JSON list,
 * both in the same shape of named groups of entries. The table also serves as the allow list for
 * downloaded entries that give a bare icon name, so the JSON path depends on it through a set
 * built from its icons. Downloaded data is filtered while it is read: malformed parts are dropped
 * and the rest is kept, with no error reported to the caller. Searching works on whatever groups
 * it is handed, from either source. The only lasting state is the table and the set, both built on
 * first use and constant afterwards.
 */
#include "widgets/sheet/bill_type_icon_catalogue.h"

#include "common/translation_service.h"

#include <nlohmann/json.hpp>

#include <QSet>

namespace BillTypeIconCatalogue {

namespace {

// Reads a text member leniently: a missing key and a value of another type both give an empty
// string, so callers test for emptiness instead of catching exceptions.
QString jsonText(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    // The type test has to come before get<std::string>(), which throws on a number, null or any
    // other value that is not a string.
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

// The icon column of the table as a set, so that checking a downloaded name is a hash lookup and
// not a walk through the table. It is derived from the table, so a new row there is accepted here
// without a second edit.
const QSet<QString> &builtInNames()
{
    // The lambda runs once, on the first call; a static inside the function also ensures that the
    // table it reads is built by then, whatever the order of initialization between source files.
    static const QSet<QString> names = [] {
        QSet<QString> result;
        for (const Entry &entry : builtInTable())
            result.insert(entry.icon);
        return result;
    }();
    return names;
}

} // namespace

// Each row pairs a display name, kept untranslated, with its icon name. The icon cannot be worked
// out from the display name: 转账 uses "refund", while 退款 uses "tuikuan". Changing an icon name here
// also changes which downloaded entries pass isAcceptedDownloadedIcon(). Row order is the order
// builtInGroup() shows.
const QList<Entry> &builtInTable()
{
    static const QList<Entry> table {
        {QStringLiteral("添加"), QStringLiteral("add")},
        {QStringLiteral("办公"), QStringLiteral("bangong")},
        {QStringLiteral("保健"), QStringLiteral("baojian")},
        {QStringLiteral("保险"), QStringLiteral("baoxian")},
        {QStringLiteral("报销"), QStringLiteral("baoxiao")},
        {QStringLiteral("餐饮"), QStringLiteral("canyin")},
        {QStringLiteral("彩票"), QStringLiteral("caipiao")},
        {QStringLiteral("宠物"), QStringLiteral("chongwu")},
        {QStringLiteral("充电"), QStringLiteral("chongdian")},
        {QStringLiteral("出租车"), QStringLiteral("chuzuche")},
        {QStringLiteral("灯具"), QStringLiteral("deng")},
        {QStringLiteral("电费"), QStringLiteral("dianfei")},
        {QStringLiteral("电器"), QStringLiteral("dianqi")},
        {QStringLiteral("电影"), QStringLiteral("dianying")},
        {QStringLiteral("地铁"), QStringLiteral("ditie")},
        {QStringLiteral("烟酒"), QStringLiteral("drink")},
        {QStringLiteral("飞机"), QStringLiteral("feiji")},
        {QStringLiteral("粉底"), QStringLiteral("fendi")},
        {QStringLiteral("分期"), QStringLiteral("fenqi")},
        {QStringLiteral("付费会员"), QStringLiteral("fufeihuiyuan")},
        {QStringLiteral("父母"), QStringLiteral("fumu")},
        {QStringLiteral("服饰"), QStringLiteral("fushi")},
        {QStringLiteral("公交车"), QStringLiteral("gongjiaoche")},
        {QStringLiteral("共享单车"), QStringLiteral("gongxiangdanche")},
        {QStringLiteral("工资"), QStringLiteral("gongzi")},
        {QStringLiteral("购物"), QStringLiteral("gouwu")},
        {QStringLiteral("孩子"), QStringLiteral("haizi")},
        {QStringLiteral("护肤品"), QStringLiteral("hufupin")},
        {QStringLiteral("火车"), QStringLiteral("huoche")},
        {QStringLiteral("家具"), QStringLiteral("jiaju")},
        {QStringLiteral("奖金"), QStringLiteral("jiangjin")},
        {QStringLiteral("交通"), QStringLiteral("jiaotong")},
        {QStringLiteral("教育"), QStringLiteral("jiaoyu")},
        {QStringLiteral("加油"), QStringLiteral("jiayou")},
        {QStringLiteral("借出"), QStringLiteral("jiechu")},
        {QStringLiteral("借入"), QStringLiteral("jieru")},
        {QStringLiteral("景区门票"), QStringLiteral("jingqumenpiao")},
        {QStringLiteral("酒店住宿"), QStringLiteral("jiudianzhusu")},
        {QStringLiteral("就诊"), QStringLiteral("jiuzhen")},
        {QStringLiteral("聚会"), QStringLiteral("juhui")},
        {QStringLiteral("居家"), QStringLiteral("jujia")},
        {QStringLiteral("咖啡"), QStringLiteral("kafei")},
        {QStringLiteral("考试"), QStringLiteral("kaoshi")},
        {QStringLiteral("口红"), QStringLiteral("kouhong")},
        {QStringLiteral("口罩"), QStringLiteral("kouzhao")},
        {QStringLiteral("KTV"), QStringLiteral("KTV")},
        {QStringLiteral("快递"), QStringLiteral("kuaidi")},
        {QStringLiteral("老人"), QStringLiteral("laoren")},
        {QStringLiteral("恋爱"), QStringLiteral("lianai")},
        {QStringLiteral("理财"), QStringLiteral("licai")},
        {QStringLiteral("理发"), QStringLiteral("lifa")},
        {QStringLiteral("零食"), QStringLiteral("lingshi")},
        {QStringLiteral("礼金"), QStringLiteral("lijin")},
        {QStringLiteral("利息收入"), QStringLiteral("lixishouru")},
        {QStringLiteral("利息支出"), QStringLiteral("lixizhichu")},
        {QStringLiteral("旅行"), QStringLiteral("lvxing")},
        {QStringLiteral("旅游"), QStringLiteral("lvyou")},
        {QStringLiteral("麻将"), QStringLiteral("majiang")},
        {QStringLiteral("美容"), QStringLiteral("meirong")},
        {QStringLiteral("门窗"), QStringLiteral("menchuang")},
        {QStringLiteral("面膜"), QStringLiteral("mianmo")},
        {QStringLiteral("面霜"), QStringLiteral("mianshuang")},
        {QStringLiteral("更多"), QStringLiteral("more")},
        {QStringLiteral("奶茶"), QStringLiteral("naicha")},
        {QStringLiteral("培训"), QStringLiteral("peixun")},
        {QStringLiteral("汽车"), QStringLiteral("qiche")},
        {QStringLiteral("亲友"), QStringLiteral("qinyou")},
        {QStringLiteral("其他"), QStringLiteral("qita")},
        {QStringLiteral("燃气"), QStringLiteral("ranqi")},
        {QStringLiteral("最近"), QStringLiteral("recent")},
        {QStringLiteral("转账"), QStringLiteral("refund")},
        {QStringLiteral("人工费"), QStringLiteral("rengong")},
        {QStringLiteral("日用品"), QStringLiteral("riyongpin")},
        {QStringLiteral("三餐"), QStringLiteral("sancan")},
        {QStringLiteral("手续费"), QStringLiteral("service")},
        {QStringLiteral("结算"), QStringLiteral("settle")},
        {QStringLiteral("社交"), QStringLiteral("shejiao")},
        {QStringLiteral("生活费"), QStringLiteral("shenghuofei")},
        {QStringLiteral("设置"), QStringLiteral("shezhi")},
        {QStringLiteral("蔬菜"), QStringLiteral("shucai")},
        {QStringLiteral("水费"), QStringLiteral("shuifei")},
        {QStringLiteral("水果"), QStringLiteral("shuiguo")},
        {QStringLiteral("书籍"), QStringLiteral("shuji")},
        {QStringLiteral("数码"), QStringLiteral("shuma")},
        {QStringLiteral("SPA"), QStringLiteral("SPA")},
        {QStringLiteral("淘宝"), QStringLiteral("taobao")},
        {QStringLiteral("甜品"), QStringLiteral("tianpin")},
        {QStringLiteral("停车"), QStringLiteral("tingche")},
        {QStringLiteral("通讯"), QStringLiteral("tongxun")},
        {QStringLiteral("头饰"), QStringLiteral("toushi")},
        {QStringLiteral("投资收益"), QStringLiteral("touzishouyi")},
        {QStringLiteral("退款"), QStringLiteral("tuikuan")},
        {QStringLiteral("外快兼职"), QStringLiteral("waikuaijianzhi")},
        {QStringLiteral("晚餐"), QStringLiteral("wancan")},
        {QStringLiteral("网络"), QStringLiteral("wangluo")},
        {QStringLiteral("玩具"), QStringLiteral("wanju")},
        {QStringLiteral("维修保养"), QStringLiteral("weixiubaoyang")},
        {QStringLiteral("卫浴"), QStringLiteral("weiyu")},
        {QStringLiteral("文具"), QStringLiteral("wenju")},
        {QStringLiteral("午餐"), QStringLiteral("wucan")},
        {QStringLiteral("物业费"), QStringLiteral("wuyefei")},
        {QStringLiteral("香水"), QStringLiteral("xiangshui")},
        {QStringLiteral("洗车"), QStringLiteral("xiche")},
        {QStringLiteral("洗面奶"), QStringLiteral("ximiannai")},
        {QStringLiteral("修车"), QStringLiteral("xiuche")},
        {QStringLiteral("学费"), QStringLiteral("xuefei")},
        {QStringLiteral("学习"), QStringLiteral("xuexi")},
        {QStringLiteral("眼影"), QStringLiteral("yanying")},
        {QStringLiteral("药品"), QStringLiteral("yaopin")},
        {QStringLiteral("瑜伽"), QStringLiteral("yujia")},
        {QStringLiteral("夜宵"), QStringLiteral("yexiao")},
        {QStringLiteral("医保"), QStringLiteral("yibao")},
        {QStringLiteral("医疗"), QStringLiteral("yiliao")},
        {QStringLiteral("饮料"), QStringLiteral("yinliao")},
        {QStringLiteral("游乐场"), QStringLiteral("youlechang")},
        {QStringLiteral("游戏"), QStringLiteral("youxi")},
        {QStringLiteral("娱乐"), QStringLiteral("yule")},
        {QStringLiteral("运动"), QStringLiteral("yundong")},
        {QStringLiteral("早餐"), QStringLiteral("zaocan")},
        {QStringLiteral("装饰品"), QStringLiteral("zhuangshipin")},
        {QStringLiteral("装修"), QStringLiteral("zhuangxiu")},
        {QStringLiteral("装修材料"), QStringLiteral("zhuangxiucailiao")},
        {QStringLiteral("住房"), QStringLiteral("zhufang")},
        {QStringLiteral("住院"), QStringLiteral("zhuyuan")},
    };
    return table;
}

// Builds a new group on each call and translates the names at that moment, so the shared table
// stays untranslated. The icon names are passed on unchanged because they are keys, not text for
// display.
Group builtInGroup()
{
    Group group {translate(QStringLiteral("默认")), {}};
    for (const Entry &entry : builtInTable())
        group.subs.append({translate(entry.name), entry.icon});
    return group;
}

// Decides by the form of the text alone; nothing is opened or fetched. All comparisons are case
// sensitive, so "KTV" is accepted and "ktv" is not. Empty text matches no prefix and no table row,
// so it is refused.
bool isAcceptedDownloadedIcon(const QString &icon)
{
    if (icon.startsWith(QLatin1String("http:")))
        return icon.size() > 5 && !icon.contains(QLatin1Char('/'));
    // Two dots in a row are refused wherever they stand, not just as a path step: "assets/a/b.png"
    // passes, but "assets/../b.png" and "assets/a..b.png" do not.
    if (icon.startsWith(QLatin1String("https:/")) || icon.startsWith(QLatin1String("assets/")))
        return !icon.contains(QLatin1String(".."));
    // Any other text with a scheme or a path ("file:", "data:", "/etc/...")
    // is not a packaged picture's name.
    return builtInNames().contains(icon);
}

// Keeps the order of the input for groups and entries. Anything but an array gives an empty list,
// and one bad group or entry is skipped without losing its neighbours.
QList<Group> downloadedGroups(const nlohmann::ordered_json &groups)
{
    QList<Group> result;
    if (!groups.is_array())
        return result;
    for (const nlohmann::ordered_json &group : groups) {
        if (!group.is_object())
            continue;
        const auto subs = group.find("subs");
        // The end() test must stay first, as the iterator may not be dereferenced when the key is
        // absent.
        if (subs == group.end() || !subs->is_array())
            continue;
        // A group without a usable name is still kept, with an empty name; unlike entries, groups
        // are not filtered by name.
        Group kept {jsonText(group, "name"), {}};
        for (const nlohmann::ordered_json &sub : *subs) {
            if (!sub.is_object())
                continue;
            const Entry entry {jsonText(sub, "name"), jsonText(sub, "icon")};
            // An entry needs both a name and an accepted icon. With subs of {"name": "x", "icon":
            // "canyin"} and {"name": "y", "icon": "/etc/a"}, just the first is kept.
            if (!entry.name.isEmpty() && isAcceptedDownloadedIcon(entry.icon))
                kept.subs.append(entry);
        }
        // Appended even when every entry was dropped, so callers can meet a group whose subs are
        // empty.
        result.append(kept);
    }
    return result;
}

// Flattens the matches into one list in group order and does not merge duplicates, so an entry
// present in two groups is found twice.
QList<Entry> search(const QList<Group> &groups, const QString &keyword)
{
    QList<Entry> found;
    for (const Group &group : groups) {
        for (const Entry &entry : group.subs) {
            // Matches any part of the display name, never the icon name. Every name contains the
            // empty string, so an empty keyword returns all entries. In the group from
            // builtInGroup() the names are already translated, so the keyword is compared with the
            // translated text.
            if (entry.name.contains(keyword, Qt::CaseSensitive))
                found.append(entry);
        }
    }
    return found;
}

} // namespace BillTypeIconCatalogue
